#pragma once

// Playback of one GAF animation: steps frames by elapsed game time and
// starts the sounds that frames carry, positioned when the owner gives the
// thing's current place as a sound source.

#include "Resources/Gaf/GafTypes.h"
#include "Sound/Positional/SoundHandle.h"
#include "Sound/Positional/SoundSource.h"

#include <cstdint>
#include <optional>

struct FAnimationState
{
    // 1-based; 0 = none.
    uint32_t Frame = 0;
    // Milliseconds left in the frame; 0 or below between calls is a debt.
    int32_t TimeLeft = 0;
    bool bFinished = false;
    // The last positional sound this animation started.
    FSoundHandle Sound;

    FAnimationState() = default;
    // Shows frame 1 and starts its sound.
    explicit FAnimationState(const FGafAnimation& Animation, const std::optional<FSoundSource>& Source = std::nullopt);

    // Always called with the same animation; a restart makes a new state.
    void Advance(const FGafAnimation& Animation, int32_t ElapsedMs,
                 const std::optional<FSoundSource>& Source = std::nullopt);

private:
    bool EnterNextFrame(const FGafAnimation& Animation);
    void PlayFrameSound(const FGafAnimation& Animation, const std::optional<FSoundSource>& Source);
    void Finish();
};
