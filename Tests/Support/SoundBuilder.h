#pragma once

// Small decoded sounds and animations for the sound layer's tests: constant
// (DC) samples give mixed outputs that can be worked out by hand.

#include "Resources/Audio/Sample.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Fixture
{
// Frames x Channels values, every value of channel c equal to Values[c].
std::shared_ptr<Sound::FSample> MakeConstantSample(std::vector<float> Values, uint32_t Frames, uint32_t Rate);

// A sample holding exactly the given interleaved values.
std::shared_ptr<Sound::FSample> MakeSample(std::vector<float> Values, uint32_t Channels, uint32_t Rate);

struct FAnimationSpec
{
    // Duration of each frame in 14-ms units.
    std::vector<uint32_t> Durations;
    // GAF animation flags: 2 loops back to LoopStart.
    uint32_t Flags = 0;
    uint32_t LoopStart = 1;
    // 1-based sound each frame starts, 0 for none; one entry per frame or
    // empty for no sounds at all.
    std::vector<uint32_t> FrameSounds;
    // Size of the animation's sound list (short constant samples).
    uint32_t SoundCount = 0;
};

FGafAnimation MakeAnimation(const FAnimationSpec& Spec);
} // namespace Fixture

namespace Fixture
{
// Input of the sound playback fuzz target: the animation described by Spec (event
// flags 1 where a sound is given), a source 8 x SourceX px to the right, the
// class texts, and one byte per step (elapsed ms = byte x 3 - 100).
std::vector<uint8_t> EncodePlaybackInput(const FAnimationSpec& Spec, int8_t SourceX, std::string_view Range,
                                         std::string_view Priority, const std::vector<uint8_t>& Steps);
} // namespace Fixture
