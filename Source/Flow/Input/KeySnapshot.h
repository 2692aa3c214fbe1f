#pragma once

// The held keys, the two main mouse buttons and the gamepad at one moment, so
// that a screen notices any input pressed since.

#include "Platform/Input/InputBackend.h"

#include <bitset>

inline constexpr size_t KeySnapshotBits = 320;
inline constexpr size_t SnapshotMouseLeftBit = 317;
inline constexpr size_t SnapshotMouseRightBit = 318;
inline constexpr size_t SnapshotGamepadBit = 319;

using FKeyBits = std::bitset<KeySnapshotBits>;

class FKeySnapshot
{
public:
    explicit FKeySnapshot(FInputBackend& Backend);

    // The held inputs now; the stored ones stay.
    FKeyBits ReadCurrent() const;

    // True when an input is held now that was not at the last look; the
    // current state becomes the stored one either way.
    bool AnyNewKey();

private:
    FInputBackend* Backend;
    FKeyBits Bits;
};
