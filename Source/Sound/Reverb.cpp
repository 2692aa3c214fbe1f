#include "Sound/Reverb.h"

#include <algorithm>
#include <cmath>

namespace Sound
{
namespace
{
// Delays in frames at 44100 Hz; the right side adds RightSpread to each.
constexpr std::array<uint32_t, 8> CombDelays = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<uint32_t, 4> AllPassDelays = {556, 441, 341, 225};
constexpr uint32_t RightSpread = 23;

std::vector<float> DelayLine(uint32_t DelayAt44100, uint32_t DeviceRate)
{
    const uint64_t Length = static_cast<uint64_t>(DelayAt44100) * DeviceRate / 44100;
    return std::vector<float>(std::max<uint64_t>(1, Length), 0.0f);
}

template <typename FFilter> [[gnu::always_inline]] inline float Advance(FFilter& Filter, float Value)
{
    const float Out = Filter.Buffer[Filter.Index];
    Filter.Buffer[Filter.Index] = Value;
    if (++Filter.Index == Filter.Buffer.size())
    {
        Filter.Index = 0;
    }
    return Out;
}

// Inlined into the per-frame reverb loop, which runs 24 of them a frame.
[[gnu::always_inline]] inline float RunComb(FCombFilter& Comb, float Input, float Feedback, float Damping)
{
    const float Out = Comb.Buffer[Comb.Index];
    Comb.FilterStore = Out * (1.0f - Damping) + Comb.FilterStore * Damping;
    if (std::fabs(Comb.FilterStore) < 1e-15f)
    {
        Comb.FilterStore = 0.0f;
    }
    return Advance(Comb, Input + Comb.FilterStore * Feedback);
}

[[gnu::always_inline]] inline float RunAllPass(FAllPassFilter& AllPass, float Input)
{
    const float Delayed = AllPass.Buffer[AllPass.Index];
    Advance(AllPass, Input + Delayed * 0.5f);
    return Delayed - Input;
}
} // namespace

float FCombFilter::Process(float Input, float Feedback, float DampingAmount)
{
    return RunComb(*this, Input, Feedback, DampingAmount);
}

float FAllPassFilter::Process(float Input)
{
    return RunAllPass(*this, Input);
}

FReverb::FReverb(uint32_t DeviceRate, float Room, float DampingAmount, float WetLevel)
{
    for (size_t i = 0; i < CombDelays.size(); ++i)
    {
        LeftCombs[i].Buffer = DelayLine(CombDelays[i], DeviceRate);
        RightCombs[i].Buffer = DelayLine(CombDelays[i] + RightSpread, DeviceRate);
    }
    for (size_t i = 0; i < AllPassDelays.size(); ++i)
    {
        LeftAllPasses[i].Buffer = DelayLine(AllPassDelays[i], DeviceRate);
        RightAllPasses[i].Buffer = DelayLine(AllPassDelays[i] + RightSpread, DeviceRate);
    }
    Feedback = std::clamp(Room, 0.0f, 1.0f) * 0.28f + 0.7f;
    Damping = std::clamp(DampingAmount, 0.0f, 1.0f) * 0.4f;
    Wet = std::max(WetLevel, 0.0f);
}

FReverb::FStereo FReverb::Process(float Input)
{
    FStereo Out;
    for (size_t i = 0; i < LeftCombs.size(); ++i)
    {
        Out.Left += RunComb(LeftCombs[i], Input, Feedback, Damping);
        Out.Right += RunComb(RightCombs[i], Input, Feedback, Damping);
    }
    for (size_t i = 0; i < LeftAllPasses.size(); ++i)
    {
        Out.Left = RunAllPass(LeftAllPasses[i], Out.Left);
        Out.Right = RunAllPass(RightAllPasses[i], Out.Right);
    }
    return Out;
}
} // namespace Sound
