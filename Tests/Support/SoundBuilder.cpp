/*
 * Builds decoded samples and GAF animations directly in memory, and packs an animation spec, a
 * source offset, two texts and steps into the byte layout the playback fuzz target reads.
 * EncodePlaybackInput goes through MakeAnimation, so the frames it encodes match those a test
 * would build from the same spec.
 */
#include "Support/SoundBuilder.h"

namespace Fixture
{
std::shared_ptr<Sound::FSample> MakeConstantSample(std::vector<float> Values, uint32_t Frames, uint32_t Rate)
{
    auto Sample = std::make_shared<Sound::FSample>();
    Sample->SampleRate = Rate;
    Sample->Channels = static_cast<uint32_t>(Values.size());
    Sample->Samples.reserve(static_cast<size_t>(Frames) * Values.size());
    for (uint32_t Frame = 0; Frame < Frames; ++Frame)
    {
        // Interleaved: Values {0.5, -0.5} with 3 frames give 6 values on two channels; empty
        // Values give 0 channels and no values.
        Sample->Samples.insert(Sample->Samples.end(), Values.begin(), Values.end());
    }
    return Sample;
}

std::shared_ptr<Sound::FSample> MakeSample(std::vector<float> Values, uint32_t Channels, uint32_t Rate)
{
    auto Sample = std::make_shared<Sound::FSample>();
    Sample->SampleRate = Rate;
    Sample->Channels = Channels;
    // Values is taken as given; its size is not checked against Channels.
    Sample->Samples = std::move(Values);
    return Sample;
}

FGafAnimation MakeAnimation(const FAnimationSpec& Spec)
{
    FGafAnimation Animation;
    Animation.Name = "test";
    Animation.Flags = Spec.Flags;
    Animation.LoopStart = Spec.LoopStart;
    for (size_t i = 0; i < Spec.Durations.size(); ++i)
    {
        FGafFrame Frame;
        Frame.Duration = Spec.Durations[i];
        // Frames past the end of FrameSounds get no sound and event flags 0.
        const uint32_t Sound = i < Spec.FrameSounds.size() ? Spec.FrameSounds[i] : 0;
        Frame.EventFlags = Sound != 0 ? 1 : 0;
        Frame.EventValue = Sound;
        Animation.Frames.push_back(Frame);
    }
    // The list is made even when SoundCount is 0, so Sounds is never null.
    Animation.Sounds = std::make_shared<std::vector<Sound::FSample>>();
    for (uint32_t i = 0; i < Spec.SoundCount; ++i)
    {
        // Each sound is mono 0.25 for 4800 frames at 48000 Hz, a tenth of a second.
        Animation.Sounds->push_back(*MakeConstantSample({0.25f}, 4800, 48000));
    }
    return Animation;
}
} // namespace Fixture

namespace Fixture
{
std::vector<uint8_t> EncodePlaybackInput(const FAnimationSpec& Spec, int8_t SourceX, std::string_view Range,
                                         std::string_view Priority, const std::vector<uint8_t>& Steps)
{
    const FGafAnimation Animation = MakeAnimation(Spec);
    // Every value is cut to its low 8 bits. Layout: frame count, 3 bytes per frame, flags, loop
    // start, sound count, SourceX, each text after a length byte, then the steps; two frames,
    // Range "ab", empty Priority and one step give 1 + 6 + 4 + 3 + 1 + 1 = 16 bytes.
    std::vector<uint8_t> Bytes{static_cast<uint8_t>(Animation.Frames.size())};
    for (const FGafFrame& Frame : Animation.Frames)
    {
        Bytes.insert(Bytes.end(), {static_cast<uint8_t>(Frame.Duration), static_cast<uint8_t>(Frame.EventFlags),
                                   static_cast<uint8_t>(Frame.EventValue)});
    }
    Bytes.insert(Bytes.end(), {static_cast<uint8_t>(Spec.Flags), static_cast<uint8_t>(Spec.LoopStart),
                               static_cast<uint8_t>(Spec.SoundCount), static_cast<uint8_t>(SourceX)});
    for (std::string_view Text : {Range, Priority})
    {
        Bytes.push_back(static_cast<uint8_t>(Text.size()));
        Bytes.insert(Bytes.end(), Text.begin(), Text.end());
    }
    Bytes.insert(Bytes.end(), Steps.begin(), Steps.end());
    return Bytes;
}
} // namespace Fixture
