/*
 * Produces each device buffer. Render zeroes the output, mixes every playing channel and then
 * every fading voice through the block engine in groups of VoiceGroupSize, feeds the collected
 * reverb sends through the reverb in chunks, and can reduce the result to 8-bit steps. Voices that
 * end during a group are cleared from their channel or dropped from the fade list, which keeps its
 * oldest-first order. MixVoice runs the same engine for one voice at a time.
 */
#include "Sound/Dsp/MixerLaws.h"
#include "Sound/Dsp/MixerVoiceBlock.h"
#include "Sound/Mixer/Mixer.h"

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
        // The upper bound is 127/128, so the top step is 127. Example: 0.3 becomes floor(38.4) =
        // 38, which gives 0.296875.
        const float Clamped = std::clamp(Output[i], -1.0f, 127.0f / 128.0f);
        Output[i] = std::floor(Clamped * 128.0f) / 128.0f;
    }
}
} // namespace

void FMixer::Render(float* Output, uint32_t FrameCount)
{
    std::lock_guard Lock(Mutex);
    const size_t ValueCount = static_cast<size_t>(FrameCount) * (Settings.bMono ? 1 : 2);
    // Zeroing first makes paused or deviceless passes silent and gives the voices a base to add
    // into.
    std::fill_n(Output, ValueCount, 0.0f);
    if (bPaused || DeviceRate == 0)
    {
        return;
    }
    const FMixPass Pass{
        Output, FrameCount, DeviceRate, Settings.bMono, SmoothingPerFrame(DeviceRate), FadePerFrame(DeviceRate)};
    float* Send = nullptr;
    if (Reverb)
    {
        // The send buffer holds two values per frame and is zeroed each pass; a null Send keeps
        // every voice out of the reverb.
        SendBuffer.assign(static_cast<size_t>(FrameCount) * 2, 0.0f);
        Send = SendBuffer.data();
    }
    MixVoices(Pass, Send);
    if (Reverb)
    {
        MixReverb(Pass);
    }
    if (Settings.bEightBit)
    {
        QuantiseToEightBit(Output, ValueCount);
    }
}

void FMixer::MixVoices(const FMixPass& Pass, float* Send)
{
    // Voices go to the block engine in groups, channels 1 to 16 first, then
    // the fade list oldest first; Owners remembers where each came from
    // (a channel index, or ChannelCount + its place in the fade list).
    std::array<FVoiceJob, VoiceGroupSize> Jobs;
    std::array<size_t, VoiceGroupSize> Owners{};
    uint32_t Count = 0;
    // Fading voices that go on are compacted to the front as their groups
    // finish, so the survivors keep their order, oldest first.
    size_t Kept = 0;
    const auto Flush = [&]
    {
        MixVoiceGroup(Jobs.data(), Count, Pass, Send);
        // Owner values below ChannelCount are channels; the rest index the fade list.
        for (uint32_t v = 0; v < Count; ++v)
        {
            if (Owners[v] < ChannelCount)
            {
                if (!Jobs[v].bAlive)
                {
                    // A channel whose sample ended goes idle, so its serial is no longer reported.
                    Channels[Owners[v]].Sample.reset();
                }
            }
            else if (Jobs[v].bAlive)
            {
                const size_t Index = Owners[v] - ChannelCount;
                // Kept never passes Index because it counts only survivors already visited, so
                // each move goes forward into a slot that is already freed.
                if (Kept != Index)
                {
                    FadeList[Kept] = std::move(FadeList[Index]);
                }
                ++Kept;
            }
        }
        Count = 0;
    };
    for (uint32_t i = 0; i < ChannelCount; ++i)
    {
        FChannel& Channel = Channels[i];
        if (!Channel.Sample)
        {
            continue;
        }
        const float Gain = VolumeToGain(Channel.Volume);
        const FPanFactors Factors = Pass.bMono ? FPanFactors{} : PanToFactors(Channel.Pan);
        // A channel feeds the reverb only when a reverb exists and the channel's bit is set in
        // ReverbMask.
        const bool bSend = Send && (ReverbMask & (1u << i));
        Jobs[Count] = MakeVoiceJob(*Channel.Sample, Channel.Position, Channel.bLoop, Gain * Factors.Left,
                                   Gain * Factors.Right, Channel.LowPass, false, bSend, Channel.Voice, Pass.DeviceRate);
        Owners[Count++] = i;
        if (Count == VoiceGroupSize)
        {
            Flush();
        }
    }
    for (size_t i = 0; i < FadeList.size(); ++i)
    {
        FFadingVoice& Voice = FadeList[i];
        // Fading voices target zero gains and use the send choice that was frozen when they were
        // cut.
        Jobs[Count] = MakeVoiceJob(*Voice.Sample, Voice.Position, Voice.bLoop, 0.0f, 0.0f, Voice.LowPass, true,
                                   Send && Voice.bReverbSend, Voice.Voice, Pass.DeviceRate);
        Owners[Count++] = ChannelCount + i;
        if (Count == VoiceGroupSize)
        {
            Flush();
        }
    }
    if (Count > 0)
    {
        Flush();
    }
    // Drops every fading voice that ended; the survivors now fill the front of the list.
    FadeList.resize(Kept);
}

void FMixer::MixReverb(const FMixPass& Pass)
{
    constexpr uint32_t Chunk = 256;
    std::array<float, Chunk> Input;
    std::array<float, Chunk> Left;
    std::array<float, Chunk> Right;
    const float Wet = Reverb->Wet;
    for (uint32_t Done = 0; Done < Pass.FrameCount; Done += Chunk)
    {
        const uint32_t Frames = std::min(Chunk, Pass.FrameCount - Done);
        const float* Send = SendBuffer.data() + 2 * static_cast<size_t>(Done);
        for (uint32_t j = 0; j < Frames; ++j)
        {
            // Both send sides are summed into one reverb input and scaled by 0.015.
            Input[j] = (Send[2 * j] + Send[2 * j + 1]) * 0.015f;
        }
        Reverb->ProcessBlock(Input.data(), Left.data(), Right.data(), Frames);
        if (Pass.bMono)
        {
            float* Output = Pass.Output + Done;
            for (uint32_t j = 0; j < Frames; ++j)
            {
                // In mono the two reverb sides are averaged into the single output value.
                Output[j] += (Wet * Right[j] + Wet * Left[j]) * 0.5f;
            }
        }
        else
        {
            float* Output = Pass.Output + 2 * static_cast<size_t>(Done);
            for (uint32_t j = 0; j < Frames; ++j)
            {
                Output[2 * j] += Wet * Left[j];
                Output[2 * j + 1] += Wet * Right[j];
            }
        }
    }
}

bool FMixer::MixVoice(const FSample& Sample, double& Position, bool bLoop, const FVoiceMix& Mix, FVoiceState& Voice,
                      const FMixPass& Pass)
{
    FVoiceJob Job = MakeVoiceJob(Sample, Position, bLoop, Mix.TargetLeft, Mix.TargetRight, Mix.LowPass, Mix.bFading,
                                 Mix.Send != nullptr, Voice, Pass.DeviceRate);
    // Runs a group of one; the job's state is written back through Position and Voice.
    MixVoiceGroup(&Job, 1, Pass, Mix.Send);
    return Job.bAlive;
}
} // namespace Sound
