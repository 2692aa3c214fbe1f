#pragma once

#include <cstdint>
#include <vector>

namespace Sound
{
// A decoded sound: interleaved float samples, left channel first. The sound
// layer shares decoded samples through shared pointers.
struct FSample
{
    uint32_t SampleRate = 0;
    uint32_t Channels = 0;
    std::vector<float> Samples;
};
} // namespace Sound
