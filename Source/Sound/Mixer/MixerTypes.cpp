/*
 * Computes a sample's frame count and a channel's remaining play time from its read position and
 * sample rate.
 */
#include "Sound/Mixer/MixerTypes.h"

namespace Sound
{
uint64_t SampleFrames(const FSample& Sample)
{
    return Sample.Channels == 0 ? 0 : Sample.Samples.size() / Sample.Channels;
}

double FChannel::RemainingSeconds() const
{
    if (!Sample)
    {
        return 0.0;
    }
    // Example: 44100 frames at 22050 Hz with the position at 22050 gives 1.0 second.
    return (static_cast<double>(SampleFrames(*Sample)) - Position) / Sample->SampleRate;
}
} // namespace Sound
