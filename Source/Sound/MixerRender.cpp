/*
 * Renders each device buffer voice by voice: channels first, then fading voices, each through
 * MixVoice, then the reverb one frame at a time, then the optional 8-bit reduction. MixVoice
 * gathers the per-pass constants and picks one of sixteen MixFrames instantiations by low-pass,
 * fading, mono and send, so the frame loop tests none of these. MixFrames resamples by linear
 * interpolation, filters, moves the gains toward their targets or fades them, adds into the output
 * and send buffers, and writes the running state back to the voice. A channel whose one-shot
 * sample ends is cleared, and a fading voice is dropped once it ends or becomes inaudible.
 */
#include "Sound/Mixer.h"
#include "Sound/MixerLaws.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Sound
{
namespace
{
// Output values in 8-bit mode: the device stays in float, but the values
// keep only the steps an unsigned 8-bit output would have.
void QuantiseToEightBit(float* Output, size_t Count)
{
    for (size_t i = 0; i < Count; ++i)
    {
        const float Clamped = std::clamp(Output[i], -1.0f, 127.0f / 128.0f);
        Output[i] = std::floor(Clamped * 128.0f) / 128.0f;
    }
}

FVoiceMix ChannelMix(const FChannel& Channel, bool bMono, float* Send)
{
    const float Gain = VolumeToGain(Channel.Volume);
    // Mono output ignores the pan and uses the default factors.
    const FPanFactors Factors = bMono ? FPanFactors{} : PanToFactors(Channel.Pan);
    return FVoiceMix{Gain * Factors.Left, Gain * Factors.Right, Channel.LowPass, Send, false};
}
} // namespace

void FMixer::Render(float* Output, uint32_t FrameCount)
{
    std::lock_guard Lock(Mutex);
    const size_t ValueCount = static_cast<size_t>(FrameCount) * (Settings.bMono ? 1 : 2);
    std::fill_n(Output, ValueCount, 0.0f);
    if (bPaused || DeviceRate == 0)
    {
        return;
    }
    const FMixPass Pass{Output, FrameCount, DeviceRate, Settings.bMono, SmoothingPerFrame(DeviceRate),
                        FadePerFrame(DeviceRate)};
    float* Send = nullptr;
    if (Reverb)
    {
        SendBuffer.assign(static_cast<size_t>(FrameCount) * 2, 0.0f);
        Send = SendBuffer.data();
    }
    MixChannels(Pass, Send);
    MixFadeList(Pass, Send);
    if (Reverb)
    {
        MixReverb(Pass);
    }
    if (Settings.bEightBit)
    {
        QuantiseToEightBit(Output, ValueCount);
    }
}

void FMixer::MixChannels(const FMixPass& Pass, float* Send)
{
    for (uint32_t i = 0; i < ChannelCount; ++i)
    {
        FChannel& Channel = Channels[i];
        if (!Channel.Sample)
        {
            continue;
        }
        // Only channels set in ReverbMask get the send buffer; it is null when the pass has no
        // reverb.
        const FVoiceMix Mix = ChannelMix(Channel, Pass.bMono, (ReverbMask & (1u << i)) ? Send : nullptr);
        if (!MixVoice(*Channel.Sample, Channel.Position, Channel.bLoop, Mix, Channel.Voice, Pass))
        {
            Channel.Sample.reset();
        }
    }
}

void FMixer::MixFadeList(const FMixPass& Pass, float* Send)
{
    // Compacts in place so the survivors keep their order, oldest first.
    size_t Kept = 0;
    for (size_t i = 0; i < FadeList.size(); ++i)
    {
        FFadingVoice& Voice = FadeList[i];
        // Fading voices aim at zero gain; their send flag was frozen when they were cut.
        const FVoiceMix Mix{0.0f, 0.0f, Voice.LowPass, Voice.bReverbSend ? Send : nullptr, true};
        if (MixVoice(*Voice.Sample, Voice.Position, Voice.bLoop, Mix, Voice.Voice, Pass))
        {
            if (Kept != i)
            {
                // Kept is never above i, so a forward move overwrites only slots that were already
                // dropped or moved.
                FadeList[Kept] = std::move(Voice);
            }
            ++Kept;
        }
    }
    FadeList.resize(Kept);
}

void FMixer::MixReverb(const FMixPass& Pass)
{
    const float Wet = Reverb->Wet;
    for (uint32_t j = 0; j < Pass.FrameCount; ++j)
    {
        // The two send sides become one reverb input scaled by 0.015, and the reverb processes one
        // frame per call.
        const float Input = (SendBuffer[2 * j] + SendBuffer[2 * j + 1]) * 0.015f;
        const FReverb::FStereo Out = Reverb->Process(Input);
        if (Pass.bMono)
        {
            Pass.Output[j] += (Wet * Out.Right + Wet * Out.Left) * 0.5f;
        }
        else
        {
            Pass.Output[2 * j] += Wet * Out.Left;
            Pass.Output[2 * j + 1] += Wet * Out.Right;
        }
    }
}

namespace
{
// What the inner loop of one voice reads, fixed for the whole pass.
struct FVoiceLoop
{
    const float* Data = nullptr;
    uint64_t Frames = 0;
    uint32_t Stride = 0;
    // RightOffset is 0 for a single-channel sample, so both sides read the same value.
    uint32_t RightOffset = 0;
    double Step = 0.0;
    float Coefficient = 0.0f;
};

// Frames, at most Limit, during which a voice read at At (advancing by Step)
// surely stays below the sample's last frame.
uint32_t ClearRun(double At, double Frames, double Step, uint32_t Limit)
{
    // Room is the distance from the read position to the last frame; the negated test also returns
    // 0 when Room is NaN.
    const double Room = Frames - 1.0 - At;
    if (!(Room > 2.0))
    {
        return 0;
    }
    if (!(Step > 0.0))
    {
        // A position that does not advance never reaches the end, so the whole Limit is clear.
        return Limit;
    }
    // Two frames of margin come off the run. Example: 100 frames, At 10, Step 2, Limit 512: Room
    // is 89 and Run is 42.5, so 42 frames go without end checks.
    const double Run = Room / Step - 2.0;
    return Run <= 0.0 ? 0 : static_cast<uint32_t>(std::min(Run, static_cast<double>(Limit)));
}

// The per-frame mix, instantiated per combination of switches so that the
// loop carries no tests of them.
template <bool bLowPass, bool bFading, bool bMono, bool bSend>
bool MixFrames(const FVoiceLoop& Loop, double& Position, bool bLoop, const FVoiceMix& Mix, FVoiceState& Voice,
               const FMixPass& Pass)
{
    // Everything the loop reads lives in locals: the output stores could
    // otherwise alias the records and force reloads every frame.
    float GainLeft = Voice.GainLeft;
    float GainRight = Voice.GainRight;
    float FilterLeft = Voice.FilterLeft;
    float FilterRight = Voice.FilterRight;
    const float TargetLeft = Mix.TargetLeft;
    const float TargetRight = Mix.TargetRight;
    const float Smoothing = Pass.Smoothing;
    const float Fade = Pass.Fade;
    const float Coefficient = Loop.Coefficient;
    const float* const Data = Loop.Data;
    const int64_t FrameCount = static_cast<int64_t>(Loop.Frames);
    const double Frames = static_cast<double>(Loop.Frames);
    const int64_t Stride = Loop.Stride;
    const int64_t RightOffset = Loop.RightOffset;
    const double Step = Loop.Step;
    float* __restrict const Output = Pass.Output;
    float* __restrict const Send = Mix.Send;
    double At = Position;
    bool bEnded = false;
    const auto MixFrame = [&](uint32_t j, int64_t I0, int64_t I1) __attribute__((always_inline)) {
        // T is the fraction between frames I0 and I1 that the linear interpolation uses.
        const float T = static_cast<float>(At - static_cast<double>(I0));
        const float* A = Data + I0 * Stride;
        const float* B = Data + I1 * Stride;
        float Left = A[0] + T * (B[0] - A[0]);
        float Right = A[RightOffset] + T * (B[RightOffset] - A[RightOffset]);
        if constexpr (bLowPass)
        {
            // One-pole low-pass: the filter memory moves a Coefficient fraction of the way toward
            // the new value.
            FilterLeft += Coefficient * (Left - FilterLeft);
            FilterRight += Coefficient * (Right - FilterRight);
            Left = FilterLeft;
            Right = FilterRight;
        }
        if constexpr (bFading)
        {
            // Fading gains shrink by Fade each frame; live gains move a Smoothing fraction toward
            // the target, so volume and pan changes glide instead of jumping.
            GainLeft *= Fade;
            GainRight *= Fade;
        }
        else
        {
            GainLeft += Smoothing * (TargetLeft - GainLeft);
            GainRight += Smoothing * (TargetRight - GainRight);
        }
        const float OutLeft = Left * GainLeft;
        const float OutRight = Right * GainRight;
        if constexpr (bMono)
        {
            // Mono output averages the two sides.
            Output[j] += (OutLeft + OutRight) * 0.5f;
        }
        else
        {
            Output[2 * j] += OutLeft;
            Output[2 * j + 1] += OutRight;
        }
        // The send takes the post-gain values, so the channel's volume and pan also shape what the
        // reverb hears.
        if constexpr (bSend)
        {
            Send[2 * j] += OutLeft;
            Send[2 * j + 1] += OutRight;
        }
        At += Step;
    };
    uint32_t j = 0;
    while (j < Pass.FrameCount)
    {
        // Frames that stay clear of the sample's last frame need neither the
        // end test nor the wrap of the second read index; two frames of
        // margin cover the rounding of the running position.
        const uint32_t Clear = ClearRun(At, Frames, Step, Pass.FrameCount - j);
        // Inside the clear run the second read index is simply I0 + 1 and no end test is needed.
        for (const uint32_t RunEnd = j + Clear; j < RunEnd; ++j)
        {
            const int64_t I0 = static_cast<int64_t>(At);
            MixFrame(j, I0, I0 + 1);
        }
        if (j == Pass.FrameCount)
        {
            break;
        }
        // At or past the end, a one-shot stops without mixing this frame, while a loop wraps back
        // into range with fmod.
        if (At >= Frames)
        {
            if (!bLoop)
            {
                bEnded = true;
                break;
            }
            At = std::fmod(At, Frames);
        }
        const int64_t I0 = static_cast<int64_t>(At);
        int64_t I1 = I0 + 1;
        // At the last frame a loop interpolates toward frame 0, and a one-shot holds its last
        // value.
        if (I1 >= FrameCount)
        {
            I1 = bLoop ? 0 : I0;
        }
        MixFrame(j, I0, I1);
        ++j;
    }
    // State is written back even when the voice ended, so the caller sees where it stopped.
    Position = At;
    Voice.GainLeft = GainLeft;
    Voice.GainRight = GainRight;
    Voice.FilterLeft = FilterLeft;
    Voice.FilterRight = FilterRight;
    if (bEnded)
    {
        return false;
    }
    // A fading voice ends once both gains fall below 0.0001; a live voice always goes on.
    return !bFading || GainLeft >= 0.0001f || GainRight >= 0.0001f;
}

using FMixFrames = bool (*)(const FVoiceLoop&, double&, bool, const FVoiceMix&, FVoiceState&, const FMixPass&);

template <size_t... Index> constexpr std::array<FMixFrames, 16> MakeMixTable(std::index_sequence<Index...>)
{
    // Bit value 8 means low-pass, 4 fading, 2 mono and 1 send, the same layout MixVoice uses to
    // build its index.
    return {&MixFrames<(Index & 8) != 0, (Index & 4) != 0, (Index & 2) != 0, (Index & 1) != 0>...};
}

constexpr std::array<FMixFrames, 16> MixTable = MakeMixTable(std::make_index_sequence<16>{});
} // namespace

bool FMixer::MixVoice(const FSample& Sample, double& Position, bool bLoop, const FVoiceMix& Mix,
                      FVoiceState& Voice, const FMixPass& Pass)
{
    // A voice's first mix starts at the target gains, so a new sound does not fade in.
    if (!Voice.bGainsSet)
    {
        Voice.GainLeft = Mix.TargetLeft;
        Voice.GainRight = Mix.TargetRight;
        Voice.bGainsSet = true;
    }
    // Any low-pass value above zero enables the filter; 0 selects the instantiations without it.
    const bool bLowPass = Mix.LowPass > 0.0f;
    FVoiceLoop Loop;
    Loop.Data = Sample.Samples.data();
    Loop.Frames = SampleFrames(Sample);
    Loop.Stride = Sample.Channels;
    Loop.RightOffset = Sample.Channels >= 2 ? 1 : 0;
    // Sample frames read per device frame. Example: 11025 Hz into a 22050 Hz device gives 0.5, so
    // each source frame spreads over two device frames.
    Loop.Step = static_cast<double>(Sample.SampleRate) / Pass.DeviceRate;
    Loop.Coefficient = bLowPass ? LowPassCoefficient(Mix.LowPass, Pass.DeviceRate) : 0.0f;
    const size_t Variant = (bLowPass ? 8 : 0) | (Mix.bFading ? 4 : 0) | (Pass.bMono ? 2 : 0) | (Mix.Send ? 1 : 0);
    return MixTable[Variant](Loop, Position, bLoop, Mix, Voice, Pass);
}
} // namespace Sound
