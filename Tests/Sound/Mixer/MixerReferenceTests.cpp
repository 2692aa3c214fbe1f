// The mixer's render against a plain frame-by-frame mix written straight
// from its rules: each voice in turn, one frame at a time, the read position
// advanced by repeated addition. The block engine reorders the work, not the
// arithmetic, so every output value, position, gain, filter value and
// reverb buffer must come out with the same bits.

#include "Sound/Dsp/MixerLaws.h"
#include "Sound/Mixer/Mixer.h"
#include "Support/SoundBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Sound::FChannel;
using Sound::FFadingVoice;
using Sound::FReverb;
using Sound::FSample;
using Sound::FVoiceState;

// Holds what one reference render writes into and at what rate. Output holds FrameCount values in
// mono, or interleaved pairs in stereo.
struct FReferencePass
{
    float* Output = nullptr;
    float* Send = nullptr;
    uint32_t FrameCount = 0;
    uint32_t Rate = 0;
    bool bMono = false;
};

// Mixes one voice into Pass frame by frame, updating Position and Voice in place. It returns false
// when the voice should be dropped: a non-looping voice that ran past its end, or a fading voice
// whose gains both fell below 0.0001. Send, when not null, receives the same post-gain stereo
// values as the output.
bool ReferenceVoice(const FSample& Sample, double& Position, bool bLoop, float TargetLeft, float TargetRight,
                    float LowPass, bool bFading, FVoiceState& Voice, const FReferencePass& Pass, float* Send)
{
    // A voice's first render starts at its target gains instead of smoothing up from zero.
    if (!Voice.bGainsSet)
    {
        Voice.GainLeft = TargetLeft;
        Voice.GainRight = TargetRight;
        Voice.bGainsSet = true;
    }
    // The coefficient is computed only when LowPass is positive; zero means no filtering.
    const float Coefficient = LowPass > 0.0f ? Sound::LowPassCoefficient(LowPass, Pass.Rate) : 0.0f;
    const float Smoothing = Sound::SmoothingPerFrame(Pass.Rate);
    const float Fade = Sound::FadePerFrame(Pass.Rate);
    const uint64_t Frames = Sample.Samples.size() / Sample.Channels;
    // Source frames per output frame: a 22050 Hz sample on a 44100 Hz device steps 0.5.
    const double Step = static_cast<double>(Sample.SampleRate) / Pass.Rate;
    // Mono samples read channel 0 for both sides. Samples with more than two channels use only the
    // first two.
    const uint32_t Right = Sample.Channels >= 2 ? 1 : 0;
    const auto Value = [&](uint64_t Frame, uint32_t Channel)
    { return Sample.Samples[Frame * Sample.Channels + Channel]; };
    for (uint32_t j = 0; j < Pass.FrameCount; ++j)
    {
        // The end test runs before each frame. A non-looping voice therefore stops mid-block and
        // leaves its remaining frames untouched. A looping voice wraps with fmod and keeps the
        // fraction: 101.25 in a 100-frame sample becomes 1.25.
        if (Position >= static_cast<double>(Frames))
        {
            if (!bLoop)
            {
                return false;
            }
            Position = std::fmod(Position, static_cast<double>(Frames));
        }
        const uint64_t I0 = static_cast<uint64_t>(Position);
        uint64_t I1 = I0 + 1;
        // At the last frame, interpolation runs toward frame 0 when looping; otherwise the last
        // frame is held.
        if (I1 >= Frames)
        {
            I1 = bLoop ? 0 : I0;
        }
        // At Position 7.25 the fraction is 0.25, so the value lies a quarter of the way from frame
        // 7 to frame 8.
        const float T = static_cast<float>(Position - static_cast<double>(I0));
        float Left = Value(I0, 0) + T * (Value(I1, 0) - Value(I0, 0));
        float RightValue = Value(I0, Right) + T * (Value(I1, Right) - Value(I0, Right));
        // A one-pole low-pass per side. Its memory is kept in Voice, so it carries across
        // callbacks.
        if (LowPass > 0.0f)
        {
            Voice.FilterLeft += Coefficient * (Left - Voice.FilterLeft);
            Left = Voice.FilterLeft;
            Voice.FilterRight += Coefficient * (RightValue - Voice.FilterRight);
            RightValue = Voice.FilterRight;
        }
        // A fading voice decays geometrically by Fade each frame. A live voice closes a Smoothing
        // fraction of the gap to its target each frame, so volume and pan changes ramp in.
        if (bFading)
        {
            Voice.GainLeft *= Fade;
            Voice.GainRight *= Fade;
        }
        else
        {
            Voice.GainLeft += Smoothing * (TargetLeft - Voice.GainLeft);
            Voice.GainRight += Smoothing * (TargetRight - Voice.GainRight);
        }
        const float OutLeft = Left * Voice.GainLeft;
        const float OutRight = RightValue * Voice.GainRight;
        if (Pass.bMono)
        {
            Pass.Output[j] += (OutLeft + OutRight) * 0.5f;
        }
        else
        {
            Pass.Output[2 * j] += OutLeft;
            Pass.Output[2 * j + 1] += OutRight;
        }
        // The send stays stereo even when the output is mono.
        if (Send)
        {
            Send[2 * j] += OutLeft;
            Send[2 * j + 1] += OutRight;
        }
        Position += Step;
    }
    // The fade cutoff is tested only once, after the whole block, so a fading voice keeps
    // rendering below it until the block ends.
    return !bFading || Voice.GainLeft >= 0.0001f || Voice.GainRight >= 0.0001f;
}

// One comb step: it returns the value written Buffer.size() steps ago and passes it through the
// damping filter. It then writes the input plus the filtered value times Feedback into the same
// slot.
float ReferenceComb(Sound::FCombFilter& Comb, float Input, float Feedback, float Damping)
{
    const float Out = Comb.Buffer[Comb.Index];
    Comb.FilterStore = Out * (1.0f - Damping) + Comb.FilterStore * Damping;
    // Tiny magnitudes are zeroed, so a decaying tail ends at exactly 0.
    if (std::fabs(Comb.FilterStore) < 1e-15f)
    {
        Comb.FilterStore = 0.0f;
    }
    Comb.Buffer[Comb.Index] = Input + Comb.FilterStore * Feedback;
    // The index wraps at the buffer length, so a one-slot buffer returns the previous frame's
    // write.
    Comb.Index = (Comb.Index + 1) % static_cast<uint32_t>(Comb.Buffer.size());
    return Out;
}

// One all-pass step: it stores the input plus half the delayed value and returns the delayed value
// minus the input. With an empty buffer it returns −Input.
float ReferenceAllPass(Sound::FAllPassFilter& AllPass, float Input)
{
    const float Delayed = AllPass.Buffer[AllPass.Index];
    AllPass.Buffer[AllPass.Index] = Input + Delayed * 0.5f;
    AllPass.Index = (AllPass.Index + 1) % static_cast<uint32_t>(AllPass.Buffer.size());
    return Delayed - Input;
}

void ReferenceReverb(FReverb& Reverb, const std::vector<float>& Send, const FReferencePass& Pass)
{
    for (uint32_t j = 0; j < Pass.FrameCount; ++j)
    {
        // Both send sides merge into one input, scaled by 0.015, that drives every comb on both
        // sides.
        const float Input = (Send[2 * j] + Send[2 * j + 1]) * 0.015f;
        float Left = 0.0f;
        float Right = 0.0f;
        // The parallel combs of each side are summed into that side.
        for (size_t i = 0; i < Reverb.LeftCombs.size(); ++i)
        {
            Left += ReferenceComb(Reverb.LeftCombs[i], Input, Reverb.Feedback, Reverb.Damping);
        }
        for (size_t i = 0; i < Reverb.RightCombs.size(); ++i)
        {
            Right += ReferenceComb(Reverb.RightCombs[i], Input, Reverb.Feedback, Reverb.Damping);
        }
        // The all-passes run in series, left and right in step. Because the loop uses the left
        // count to index both lists, the right list needs at least as many entries.
        for (size_t i = 0; i < Reverb.LeftAllPasses.size(); ++i)
        {
            Left = ReferenceAllPass(Reverb.LeftAllPasses[i], Left);
            Right = ReferenceAllPass(Reverb.RightAllPasses[i], Right);
        }
        if (Pass.bMono)
        {
            Pass.Output[j] += (Reverb.Wet * Right + Reverb.Wet * Left) * 0.5f;
        }
        else
        {
            Pass.Output[2 * j] += Reverb.Wet * Left;
            Pass.Output[2 * j + 1] += Reverb.Wet * Right;
        }
    }
}

// The mixer's state as the reference renders it.
struct FReferenceMixer
{
    // Copies of the mixer's channel and fade-list state. Render advances them independently of the
    // mixer.
    std::array<FChannel, Sound::ChannelCount> Channels;
    std::vector<FFadingVoice> FadeList;
    // A deep copy, so the reference advances its own delay buffers and leaves the mixer's
    // untouched.
    std::unique_ptr<FReverb> Reverb;
    // Bit i sends channel i + 1 to the reverb.
    uint32_t ReverbMask = 0;
    uint32_t Rate = 0;
    Sound::FDeviceSettings Settings;

    explicit FReferenceMixer(const Sound::FMixer& Mixer)
        : Channels(Mixer.Channels), FadeList(Mixer.FadeList),
          Reverb(Mixer.Reverb ? std::make_unique<FReverb>(*Mixer.Reverb) : nullptr), ReverbMask(Mixer.ReverbMask),
          Rate(Mixer.DeviceRate), Settings(Mixer.Settings)
    {
    }

    std::vector<float> Render(uint32_t FrameCount)
    {
        // The output holds one value per frame in mono and two in stereo; the send is always
        // stereo and starts zeroed.
        std::vector<float> Output(static_cast<size_t>(FrameCount) * (Settings.bMono ? 1 : 2), 0.0f);
        std::vector<float> Send(static_cast<size_t>(FrameCount) * 2, 0.0f);
        const FReferencePass Pass{Output.data(), Send.data(), FrameCount, Rate, Settings.bMono};
        float* const SendTo = Reverb ? Send.data() : nullptr;
        for (uint32_t i = 0; i < Sound::ChannelCount; ++i)
        {
            FChannel& Channel = Channels[i];
            if (!Channel.Sample)
            {
                continue;
            }
            const float Gain = Sound::VolumeToGain(Channel.Volume);
            // In mono the pan is ignored and default factors are used.
            const Sound::FPanFactors Factors = Settings.bMono ? Sound::FPanFactors{} : Sound::PanToFactors(Channel.Pan);
            // Live channels never fade. A false return frees the channel by dropping its sample.
            if (!ReferenceVoice(*Channel.Sample, Channel.Position, Channel.bLoop, Gain * Factors.Left,
                                Gain * Factors.Right, Channel.LowPass, false, Channel.Voice, Pass,
                                (ReverbMask & (1u << i)) ? SendTo : nullptr))
            {
                Channel.Sample.reset();
            }
        }
        // Fading voices that survive are kept in their original order, which the comparison relies
        // on.
        std::vector<FFadingVoice> Kept;
        for (FFadingVoice& Voice : FadeList)
        {
            if (ReferenceVoice(*Voice.Sample, Voice.Position, Voice.bLoop, 0.0f, 0.0f, Voice.LowPass, true, Voice.Voice,
                               Pass, Voice.bReverbSend ? SendTo : nullptr))
            {
                Kept.push_back(Voice);
            }
        }
        FadeList = std::move(Kept);
        // The reverb runs after all voices, so the send holds the whole block before it is read.
        if (Reverb)
        {
            ReferenceReverb(*Reverb, Send, Pass);
        }
        // Eight-bit output clamps to [−1, 127/128] and floors to a multiple of 1/128. For example,
        // 0.3 becomes 38/128 = 0.296875 and −0.3 becomes −39/128.
        if (Settings.bEightBit)
        {
            for (float& Value : Output)
            {
                Value = std::floor(std::clamp(Value, -1.0f, 127.0f / 128.0f) * 128.0f) / 128.0f;
            }
        }
        return Output;
    }
};

void ExpectSameVoice(const FVoiceState& Mixed, const FVoiceState& Reference, double MixedAt, double ReferenceAt)
{
    EXPECT_EQ(MixedAt, ReferenceAt);
    EXPECT_EQ(Mixed.bGainsSet, Reference.bGainsSet);
    EXPECT_EQ(Mixed.GainLeft, Reference.GainLeft);
    EXPECT_EQ(Mixed.GainRight, Reference.GainRight);
    EXPECT_EQ(Mixed.FilterLeft, Reference.FilterLeft);
    EXPECT_EQ(Mixed.FilterRight, Reference.FilterRight);
}

// Renders one callback through both and compares everything they leave.
void RenderBoth(Sound::FMixer& Mixer, uint32_t FrameCount, const std::string& Where)
{
    SCOPED_TRACE(Where);
    // The reference is built from the mixer before the mixer renders, so both start from the same
    // state.
    FReferenceMixer Reference(Mixer);
    const std::vector<float> Expected = Reference.Render(FrameCount);
    // The buffer is prefilled with −7, so any value the mixer leaves unwritten shows as a
    // mismatch.
    std::vector<float> Mixed(Expected.size(), -7.0f);
    Mixer.Render(Mixed.data(), FrameCount);
    // Values are compared by bytes, so +0 and −0 count as different and a NaN matches only
    // identical NaN bits.
    const auto Mismatch = std::mismatch(Mixed.begin(), Mixed.end(), Expected.begin(),
                                        [](float A, float B) { return std::memcmp(&A, &B, sizeof(float)) == 0; });
    ASSERT_TRUE(Mismatch.first == Mixed.end())
        << "value " << (Mismatch.first - Mixed.begin()) << ": " << *Mismatch.first << " against " << *Mismatch.second;
    for (uint32_t i = 0; i < Sound::ChannelCount; ++i)
    {
        SCOPED_TRACE(i + 1);
        ASSERT_EQ(Mixer.Channels[i].Sample != nullptr, Reference.Channels[i].Sample != nullptr);
        ExpectSameVoice(Mixer.Channels[i].Voice, Reference.Channels[i].Voice, Mixer.Channels[i].Position,
                        Reference.Channels[i].Position);
    }
    ASSERT_EQ(Mixer.FadeList.size(), Reference.FadeList.size());
    for (size_t i = 0; i < Mixer.FadeList.size(); ++i)
    {
        EXPECT_EQ(Mixer.FadeList[i].Sample, Reference.FadeList[i].Sample);
        ExpectSameVoice(Mixer.FadeList[i].Voice, Reference.FadeList[i].Voice, Mixer.FadeList[i].Position,
                        Reference.FadeList[i].Position);
    }
    ASSERT_EQ(Mixer.Reverb != nullptr, Reference.Reverb != nullptr);
    if (Mixer.Reverb)
    {
        for (size_t i = 0; i < Mixer.Reverb->LeftCombs.size(); ++i)
        {
            EXPECT_EQ(Mixer.Reverb->LeftCombs[i].Buffer, Reference.Reverb->LeftCombs[i].Buffer);
            EXPECT_EQ(Mixer.Reverb->LeftCombs[i].Index, Reference.Reverb->LeftCombs[i].Index);
            EXPECT_EQ(Mixer.Reverb->LeftCombs[i].FilterStore, Reference.Reverb->LeftCombs[i].FilterStore);
            EXPECT_EQ(Mixer.Reverb->RightCombs[i].Buffer, Reference.Reverb->RightCombs[i].Buffer);
            EXPECT_EQ(Mixer.Reverb->RightCombs[i].FilterStore, Reference.Reverb->RightCombs[i].FilterStore);
        }
        for (size_t i = 0; i < Mixer.Reverb->LeftAllPasses.size(); ++i)
        {
            EXPECT_EQ(Mixer.Reverb->LeftAllPasses[i].Buffer, Reference.Reverb->LeftAllPasses[i].Buffer);
            EXPECT_EQ(Mixer.Reverb->RightAllPasses[i].Index, Reference.Reverb->RightAllPasses[i].Index);
        }
    }
}

// Builds random scenes from a seeded mt19937, so each seed gives the same scene on every run of
// the same build.
class FScenario
{
public:
    explicit FScenario(uint32_t Seed) : Random(Seed) {}

    uint32_t Pick(uint32_t Low, uint32_t High) { return std::uniform_int_distribution<uint32_t>(Low, High)(Random); }
    float Uniform(float Low, float High) { return std::uniform_real_distribution<float>(Low, High)(Random); }
    bool Chance(double Probability) { return std::bernoulli_distribution(Probability)(Random); }

    template <typename T>
    T OneOf(std::initializer_list<T> Choices)
    {
        // Each listed entry is equally likely, so a repeated entry weighs double: {1, 2, 2, 3}
        // gives stereo half the time.
        return *(Choices.begin() + Pick(0, static_cast<uint32_t>(Choices.size()) - 1));
    }

    std::shared_ptr<FSample> MakeNoise()
    {
        const uint32_t Channels = OneOf<uint32_t>({1, 2, 2, 3});
        // Lengths are 1 to 4 frames 20% of the time. Of the rest, 10% are long (65000 to 140000
        // frames) and the others run 5 to 3000 frames.
        const uint32_t Frames = Chance(0.2) ? Pick(1, 4) : (Chance(0.1) ? Pick(65000, 140000) : Pick(5, 3000));
        std::vector<float> Values(static_cast<size_t>(Frames) * Channels);
        for (float& Value : Values)
        {
            Value = Uniform(-1.0f, 1.0f);
        }
        // One sample in five gets an arbitrary rate from 1 to 200000 Hz.
        const uint32_t Rate =
            Chance(0.2) ? Pick(1, 200000) : OneOf<uint32_t>({8000, 11025, 22050, 44100, 48000, 96000});
        return Fixture::MakeSample(std::move(Values), Channels, Rate);
    }

    void PlaySome(Sound::FMixer& Mixer, const std::vector<std::shared_ptr<FSample>>& Samples, uint32_t Count)
    {
        for (uint32_t i = 0; i < Count; ++i)
        {
            const auto& Sample = Samples[Pick(0, static_cast<uint32_t>(Samples.size()) - 1)];
            const int32_t Volume =
                OneOf<int32_t>({0, 255, 256, 32767, 65280, 65535, static_cast<int32_t>(Pick(0, 65535))});
            const int32_t Pan = OneOf<int32_t>({0, 100, -32767, 32767, static_cast<int32_t>(Pick(0, 65534)) - 32767});
            // Half the voices are unfiltered. The rest reach up to 1.2, past the amount at which
            // the low-pass stops getting stronger.
            const float LowPass = Chance(0.5) ? 0.0f : Uniform(0.0f, 1.2f);
            const uint32_t Channel =
                Mixer.Play(Sample, Chance(0.6), Pick(0, 255), Pick(1, 0xFFFF), Volume, Pan, LowPass);
            // Play returns 0 when it did not start the voice, and only started voices get a moved
            // position.
            if (Channel != 0 && Chance(0.3))
            {
                // Read positions far into long samples, near binade edges.
                const double Frames = static_cast<double>(Sound::SampleFrames(*Sample));
                // Edge is the largest power of two not above the length, less up to 3 frames: 3000
                // frames give 2048 minus a little. The max with 0 keeps one- and two-frame samples
                // from going negative.
                const double Edge = std::exp2(std::floor(std::log2(std::max(Frames, 2.0)))) - Uniform(0.0f, 3.0f);
                Mixer.Channels[Channel - 1].Position = std::max(0.0, Chance(0.5) ? Edge : Uniform(0.0f, 1.0f) * Frames);
            }
        }
    }

    // Between callbacks, changes the volume, pan and low-pass of random channels, and half the
    // time stops a random mask.
    void Steer(Sound::FMixer& Mixer)
    {
        for (uint32_t Channel = 1; Channel <= Sound::ChannelCount; ++Channel)
        {
            if (Chance(0.2))
            {
                Mixer.SetVolume(Channel, static_cast<int32_t>(Pick(0, 65535)));
            }
            if (Chance(0.2))
            {
                Mixer.SetPan(Channel, static_cast<int32_t>(Pick(0, 65534)) - 32767);
            }
            if (Chance(0.1))
            {
                Mixer.SetLowPass(Channel, Chance(0.5) ? 0.0f : Uniform(0.0f, 1.0f));
            }
        }
        if (Chance(0.5))
        {
            Mixer.Stop(Pick(0, 0xFFFF));
        }
    }

    std::mt19937 Random;
};

TEST(MixerReference, RandomScenesRenderBitForBit)
{
    for (uint32_t Seed = 1; Seed <= 120; ++Seed)
    {
        FScenario Scene(Seed);
        Sound::FMixer Mixer;
        // The rates include 1000 Hz, where an 8000 Hz sample steps 8 source frames per output
        // frame.
        Mixer.DeviceRate = Scene.OneOf<uint32_t>({1000, 8000, 11025, 22050, 44100, 48000, 96000});
        Mixer.Settings.bMono = Scene.Chance(0.25);
        Mixer.Settings.bEightBit = Scene.Chance(0.2);
        // About 70% of scenes get a reverb, with a random mask of sending channels.
        if (Scene.Chance(0.7))
        {
            Mixer.SetAmbience(
                Sound::FAmbience{Scene.Uniform(0.0f, 1.0f), Scene.Uniform(0.0f, 1.0f), Scene.Uniform(0.0f, 1.0f)},
                Scene.Pick(0, 0xFFFF));
        }
        std::vector<std::shared_ptr<FSample>> Samples;
        for (int i = 0; i < 6; ++i)
        {
            Samples.push_back(Scene.MakeNoise());
        }
        Scene.PlaySome(Mixer, Samples, Scene.Pick(1, 20));
        for (uint32_t Callback = 0; Callback < 8; ++Callback)
        {
            const uint32_t Frames = Scene.OneOf<uint32_t>({1, 3, 63, 64, 65, 200, 480, 1024, 1500});
            RenderBoth(Mixer, Frames, "seed " + std::to_string(Seed) + " callback " + std::to_string(Callback));
            // The test stops at the first fatal mismatch, since every later callback would differ
            // too.
            if (testing::Test::HasFatalFailure())
            {
                return;
            }
            Scene.Steer(Mixer);
            Scene.PlaySome(Mixer, Samples, Scene.Pick(0, 6));
        }
    }
}

// Positions whose step rounds to an exact tie at the binade's spacing: the
// sum rounds to even, so from an odd start the first addition adds one
// spacing and every later one two.
TEST(MixerReference, TiedStepRoundingRendersBitForBit)
{
    Sound::FMixer Mixer;
    // Step = 3 / 2^31 = 1.5 × 2^−30, and 2^−30 is the spacing of doubles in [2^22, 2^23).
    Mixer.DeviceRate = 1u << 31;
    // The sample is just over 2^22 frames, so the start position lies inside it and the 700 frames
    // stay in range.
    std::vector<float> Values((1u << 22) + 64);
    for (size_t i = 0; i < Values.size(); ++i)
    {
        Values[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
    }
    // A step of 1.5 spacings of the binade from 2^22, starting one spacing in.
    const auto Sample = Fixture::MakeSample(std::move(Values), 1, 3);
    // Played without looping on channel 1 with a low-pass of 0.4; the position is then set by
    // hand.
    ASSERT_EQ(Mixer.Play(Sample, false, 100, 1, 40000, 3000, 0.4f), 1u);
    Mixer.Channels[0].Position = 4194304.0 + std::ldexp(1.0, -30);
    RenderBoth(Mixer, 700, "tied step");
}

// The single-voice entry mixes a voice as one group of the block engine.
TEST(MixerReference, MixVoiceMatchesTheReference)
{
    FScenario Scene(77);
    for (int Round = 0; Round < 40; ++Round)
    {
        const auto Sample = Scene.MakeNoise();
        const bool bLoop = Scene.Chance(0.5);
        const bool bFading = Scene.Chance(0.5);
        const bool bMono = Scene.Chance(0.3);
        const float LowPass = Scene.Chance(0.5) ? 0.0f : Scene.Uniform(0.0f, 1.0f);
        const uint32_t Frames = Scene.Pick(1, 700);
        const uint32_t Rate = Scene.OneOf<uint32_t>({11025, 44100, 48000});
        const float TargetLeft = Scene.Uniform(0.0f, 1.0f);
        const float TargetRight = Scene.Uniform(0.0f, 1.0f);
        // The starting voice state mixes random and fixed values and is copied, so both paths
        // start alike.
        FVoiceState Voice{Scene.Uniform(0.0f, 1.0f), Scene.Uniform(0.0f, 1.0f), Scene.Chance(0.7), 0.1f, -0.2f};
        FVoiceState ReferenceState = Voice;
        double Position = Scene.Uniform(0.0f, 1.0f) * static_cast<double>(Sound::SampleFrames(*Sample));
        double ReferencePosition = Position;
        const size_t Values = static_cast<size_t>(Frames) * (bMono ? 1 : 2);
        std::vector<float> Output(Values, 0.0f), Send(2 * static_cast<size_t>(Frames), 0.0f);
        std::vector<float> Expected(Values, 0.0f), ExpectedSend(2 * static_cast<size_t>(Frames), 0.0f);
        // The mixer's pass carries precomputed smoothing and fade steps, while the reference
        // computes them itself from the rate.
        const Sound::FMixPass Pass{
            Output.data(), Frames, Rate, bMono, Sound::SmoothingPerFrame(Rate), Sound::FadePerFrame(Rate)};
        const Sound::FVoiceMix Mix{TargetLeft, TargetRight, LowPass, Send.data(), bFading};
        // Mixer and reference each get their own copies of the position and state. Afterwards the
        // return values, output, send and state are all compared.
        const bool bGoesOn = Sound::FMixer::MixVoice(*Sample, Position, bLoop, Mix, Voice, Pass);
        const FReferencePass Reference{Expected.data(), ExpectedSend.data(), Frames, Rate, bMono};
        EXPECT_EQ(bGoesOn, ReferenceVoice(*Sample, ReferencePosition, bLoop, TargetLeft, TargetRight, LowPass, bFading,
                                          ReferenceState, Reference, ExpectedSend.data()));
        EXPECT_EQ(Output, Expected) << "round " << Round;
        EXPECT_EQ(Send, ExpectedSend) << "round " << Round;
        ExpectSameVoice(Voice, ReferenceState, Position, ReferencePosition);
    }
}
} // namespace
