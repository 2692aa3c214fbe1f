#pragma once

// The miniaudio playback device behind the mixer. Only the mixer's device
// code includes this; the rest of the game sees FDevice as an opaque owner.

#include <miniaudio.h>

namespace Sound
{
struct FDevice
{
    ma_device Device;
    // A context of our own only when a backend other than the default was
    // asked for.
    ma_context Context;
    bool bHasContext = false;
    bool bInitialised = false;
    bool bStarted = false;

    FDevice() = default;
    ~FDevice();
    FDevice(const FDevice&) = delete;
    FDevice& operator=(const FDevice&) = delete;
};
} // namespace Sound
