/*
 * Reverb of eight parallel comb filters feeding four all-passes in series, per side, turning one
 * mono input into a stereo pair. Right-side delay lines are RightSpread frames longer, and all
 * lengths are scaled from 44100 Hz to the device rate. Process handles one frame with the scalar
 * helpers. ProcessBlock splits a block into stretches where no delay line wraps. Within each
 * stretch, a side's combs run as eight vector lanes and the all-passes run eight frames at a time,
 * on the same filter state.
 */
#include "Sound/Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    // At 48000 Hz the 1116-frame comb becomes 1116 × 48000 / 44100 = 1214 frames. The floor of 1
    // keeps Index valid at very low rates.
    const uint64_t Length = static_cast<uint64_t>(DelayAt44100) * DeviceRate / 44100;
    return std::vector<float>(std::max<uint64_t>(1, Length), 0.0f);
}

template <typename FFilter> [[gnu::always_inline]] inline float Advance(FFilter& Filter, float Value)
{
    // Ring buffer step: returns the value written one buffer length ago, stores the new one, and
    // wraps Index to 0 at the end.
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
    // One-pole low-pass inside the feedback loop; larger Damping keeps more of the previous store.
    Comb.FilterStore = Out * (1.0f - Damping) + Comb.FilterStore * Damping;
    // Flushes a decaying store to exact zero so the loop does not keep circulating denormal
    // values.
    if (std::fabs(Comb.FilterStore) < 1e-15f)
    {
        Comb.FilterStore = 0.0f;
    }
    return Advance(Comb, Input + Comb.FilterStore * Feedback);
}

[[gnu::always_inline]] inline float RunAllPass(FAllPassFilter& AllPass, float Input)
{
    const float Delayed = AllPass.Buffer[AllPass.Index];
    // All-pass with gain 0.5: the line stores input plus half the delayed value, and the output is
    // delayed minus input.
    Advance(AllPass, Input + Delayed * 0.5f);
    return Delayed - Input;
}
// Stretch of the next Limit frames in which no delay line wraps.
template <typename FFilters> uint32_t UnwrappedRun(const FFilters& Filters, uint32_t Limit)
{
    for (const auto& Filter : Filters)
    {
        // Index is always below the size, so each filter allows at least one frame. That
        // guarantees ProcessBlock's loop makes progress.
        Limit = std::min(Limit, static_cast<uint32_t>(Filter.Buffer.size()) - Filter.Index);
    }
    return Limit;
}

} // namespace

// Lanes of the eight combs of one side.
typedef float FCombLanes __attribute__((vector_size(32)));
typedef int32_t FCombBits __attribute__((vector_size(32)));

// One side's eight combs over a stretch without wraps. The combs run side by
// side within each frame, one lane each, so that their feedback loops
// overlap; within the stretch each reads only values written before it, as
// frame-by-frame processing does.
__attribute__((target_clones("avx2", "default"))) void RunCombLanes(std::array<FCombFilter, 8>& Combs,
                                                                    const float* __restrict Input,
                                                                    float* __restrict Sum, uint32_t Count,
                                                                    float Feedback, float Damping)
{
    std::array<float*, 8> Taps;
    FCombLanes Stores;
    for (size_t c = 0; c < Combs.size(); ++c)
    {
        // Index + j stays inside each buffer for the whole stretch because the caller limits Count
        // to the unwrapped run.
        Taps[c] = Combs[c].Buffer.data() + Combs[c].Index;
        Stores[c] = Combs[c].FilterStore;
    }
    // Adding a scalar to a zero vector broadcasts it to all eight lanes.
    const FCombLanes Keep = FCombLanes{} + (1.0f - Damping);
    const FCombLanes Damp = FCombLanes{} + Damping;
    const FCombLanes Back = FCombLanes{} + Feedback;
    const FCombLanes Tiny = FCombLanes{} + 1e-15f;
    const FCombBits Magnitude = FCombBits{} + 0x7FFFFFFF;
    for (uint32_t j = 0; j < Count; ++j)
    {
        // Built straight from the loads: going through memory would make
        // one wide load wait on eight narrow stores every frame.
        const FCombLanes Taken = {Taps[0][j], Taps[1][j], Taps[2][j], Taps[3][j],
                                  Taps[4][j], Taps[5][j], Taps[6][j], Taps[7][j]};
        FCombLanes Store = Taken * Keep + Stores * Damp;
        // Clearing the sign bit gives each lane's absolute value for the same denormal flush
        // RunComb does.
        const FCombLanes Size = reinterpret_cast<FCombLanes>(reinterpret_cast<FCombBits>(Store) & Magnitude);
        Store = Size < Tiny ? FCombLanes{} : Store;
        Stores = Store;
        // The scalar input frame is broadcast to every comb lane.
        const FCombLanes Written = Input[j] + Store * Back;
        float Out = 0.0f;
        for (size_t c = 0; c < Taps.size(); ++c)
        {
            Taps[c][j] = Written[c];
            // The side's output is the sum of the values read before this frame's writes, added in
            // comb order like Process does.
            Out += Taken[c];
        }
        Sum[j] = Out;
    }
    for (size_t c = 0; c < Combs.size(); ++c)
    {
        Combs[c].FilterStore = Stores[c];
        // UnwrappedRun keeps Index + Count at most the buffer size; reaching it exactly wraps to
        // 0.
        Combs[c].Index += Count;
        if (Combs[c].Index == Combs[c].Buffer.size())
        {
            Combs[c].Index = 0;
        }
    }
}

namespace
{
void RunAllPasses(std::array<FAllPassFilter, 4>& AllPasses, float* __restrict Values, uint32_t Count)
{
    for (FAllPassFilter& AllPass : AllPasses)
    {
        float* __restrict const Tap = AllPass.Buffer.data() + AllPass.Index;
        uint32_t j = 0;
        // Eight frames at a time: within a stretch without wraps no frame
        // reads what another one writes.
        for (; j + 8 <= Count; j += 8)
        {
            FCombLanes Delayed;
            FCombLanes Value;
            std::memcpy(&Delayed, Tap + j, sizeof(Delayed));
            std::memcpy(&Value, Values + j, sizeof(Value));
            const FCombLanes Written = Value + Delayed * 0.5f;
            const FCombLanes Out = Delayed - Value;
            std::memcpy(Tap + j, &Written, sizeof(Written));
            std::memcpy(Values + j, &Out, sizeof(Out));
        }
        // Leftover frames of a stretch whose length is not a multiple of eight.
        for (; j < Count; ++j)
        {
            const float Delayed = Tap[j];
            Tap[j] = Values[j] + Delayed * 0.5f;
            Values[j] = Delayed - Values[j];
        }
        AllPass.Index += Count;
        if (AllPass.Index == AllPass.Buffer.size())
        {
            AllPass.Index = 0;
        }
    }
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
    // Room maps to feedback 0.7..0.98 (0.5 gives 0.84), and damping maps to 0..0.4.
    Feedback = std::clamp(Room, 0.0f, 1.0f) * 0.28f + 0.7f;
    Damping = std::clamp(DampingAmount, 0.0f, 1.0f) * 0.4f;
    Wet = std::max(WetLevel, 0.0f);
}

FReverb::FStereo FReverb::Process(float Input)
{
    FStereo Out;
    for (size_t i = 0; i < LeftCombs.size(); ++i)
    {
        // Both sides get the same mono input; they differ only in their delay lengths.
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

void FReverb::ProcessBlock(const float* Input, float* Left, float* Right, uint32_t Count)
{
    uint32_t Done = 0;
    while (Done < Count)
    {
        // The stretch is the shortest distance to a wrap among all 24 filters, so no step inside
        // RunCombLanes or RunAllPasses needs a wrap check.
        uint32_t Run = Count - Done;
        Run = UnwrappedRun(LeftCombs, Run);
        Run = UnwrappedRun(RightCombs, Run);
        Run = UnwrappedRun(LeftAllPasses, Run);
        Run = UnwrappedRun(RightAllPasses, Run);
        // The comb sums go straight into the output arrays; the all-passes then rework those
        // values in place.
        RunCombLanes(LeftCombs, Input + Done, Left + Done, Run, Feedback, Damping);
        RunCombLanes(RightCombs, Input + Done, Right + Done, Run, Feedback, Damping);
        RunAllPasses(LeftAllPasses, Left + Done, Run);
        RunAllPasses(RightAllPasses, Right + Done, Run);
        Done += Run;
    }
}
} // namespace Sound
