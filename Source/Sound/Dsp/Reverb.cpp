#include "Sound/Dsp/Reverb.h"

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
    const uint64_t Length = static_cast<uint64_t>(DelayAt44100) * DeviceRate / 44100;
    return std::vector<float>(std::max<uint64_t>(1, Length), 0.0f);
}

template <typename FFilter>
[[gnu::always_inline]] inline float Advance(FFilter& Filter, float Value)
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
// Stretch of the next Limit frames in which no delay line wraps.
template <typename FFilters>
uint32_t UnwrappedRun(const FFilters& Filters, uint32_t Limit)
{
    for (const auto& Filter : Filters)
    {
        Limit = std::min(Limit, static_cast<uint32_t>(Filter.Buffer.size()) - Filter.Index);
    }
    return Limit;
}

} // namespace

// Lanes of the eight combs of one side, or eight frames of one comb.
typedef float FCombLanes __attribute__((vector_size(32)));
typedef int32_t FCombBits __attribute__((vector_size(32)));

namespace
{
constexpr uint32_t CombCount = 8;
// Frames of a comb block: one vector per comb.
constexpr uint32_t CombBlock = 8;

// Rows become columns: eight vectors of eight values, transposed in place.
[[gnu::always_inline]] inline void Transpose(FCombLanes (&Rows)[8])
{
    FCombLanes T[8];
#pragma GCC unroll 4
    for (uint32_t i = 0; i < 8; i += 2)
    {
        T[i] = __builtin_shufflevector(Rows[i], Rows[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        T[i + 1] = __builtin_shufflevector(Rows[i], Rows[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    FCombLanes U[8];
#pragma GCC unroll 2
    for (uint32_t i = 0; i < 8; i += 4)
    {
        U[i] = __builtin_shufflevector(T[i], T[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        U[i + 1] = __builtin_shufflevector(T[i], T[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        U[i + 2] = __builtin_shufflevector(T[i + 1], T[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        U[i + 3] = __builtin_shufflevector(T[i + 1], T[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
#pragma GCC unroll 4
    for (uint32_t i = 0; i < 4; ++i)
    {
        Rows[i] = __builtin_shufflevector(U[i], U[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        Rows[i + 4] = __builtin_shufflevector(U[i], U[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// The running state of one side's combs over a stretch without wraps.
struct FCombSide
{
    float* Taps[CombCount];
    FCombLanes Stores;
    float* Sum;

    FCombSide(std::array<FCombFilter, CombCount>& Combs, float* SumOut) : Sum(SumOut)
    {
        for (uint32_t c = 0; c < CombCount; ++c)
        {
            Taps[c] = Combs[c].Buffer.data() + Combs[c].Index;
            Stores[c] = Combs[c].FilterStore;
        }
    }

    void Finish(std::array<FCombFilter, CombCount>& Combs, uint32_t Count) const
    {
        for (uint32_t c = 0; c < CombCount; ++c)
        {
            Combs[c].FilterStore = Stores[c];
            Combs[c].Index += Count;
            if (Combs[c].Index == Combs[c].Buffer.size())
            {
                Combs[c].Index = 0;
            }
        }
    }
};

struct FCombConstants
{
    FCombLanes Keep;
    FCombLanes Damp;
    FCombLanes Back;
    FCombLanes Tiny;
    FCombBits Magnitude;
};

// One frame of a side's eight combs: Values holds what they held and
// receives what they are to hold; the filter stores move on.
[[gnu::always_inline]] inline void StepCombs(FCombLanes& Values, float Input, FCombLanes& Stores,
                                             const FCombConstants& K)
{
    FCombLanes Store = Values * K.Keep + Stores * K.Damp;
    const FCombLanes Size = reinterpret_cast<FCombLanes>(reinterpret_cast<FCombBits>(Store) & K.Magnitude);
    Store = Size < K.Tiny ? FCombLanes{} : Store;
    Stores = Store;
    Values = Input + Store * K.Back;
}

// A block of eight frames of one side: each comb's eight values are read at
// once and summed frame by frame in comb order, the frames are stepped in
// turn, and the written values go back as eight vectors. Within a stretch
// without wraps no frame reads what another writes, so this is the
// frame-by-frame result.
struct FCombBlock
{
    FCombLanes Rows[CombCount];

    [[gnu::always_inline]] inline void Load(const FCombSide& Side, uint32_t j)
    {
        FCombLanes Out{};
#pragma GCC unroll 8
        for (uint32_t c = 0; c < CombCount; ++c)
        {
            FCombLanes Row;
            std::memcpy(&Row, Side.Taps[c] + j, sizeof(Row));
            Rows[c] = Row;
            Out += Row;
        }
        std::memcpy(Side.Sum + j, &Out, sizeof(Out));
        Transpose(Rows);
    }

    [[gnu::always_inline]] inline void Store(const FCombSide& Side, uint32_t j)
    {
        Transpose(Rows);
#pragma GCC unroll 8
        for (uint32_t c = 0; c < CombCount; ++c)
        {
            std::memcpy(Side.Taps[c] + j, &Rows[c], sizeof(FCombLanes));
        }
    }
};

// The single frames after the last whole block.
[[gnu::always_inline]] inline void StepSingleFrame(FCombSide& Side, const float* Input, uint32_t j,
                                                   const FCombConstants& K)
{
    FCombLanes Taken;
    for (uint32_t c = 0; c < CombCount; ++c)
    {
        Taken[c] = Side.Taps[c][j];
    }
    FCombLanes Written = Taken;
    StepCombs(Written, Input[j], Side.Stores, K);
    float Out = 0.0f;
    for (uint32_t c = 0; c < CombCount; ++c)
    {
        Side.Taps[c][j] = Written[c];
        Out += Taken[c];
    }
    Side.Sum[j] = Out;
}
} // namespace

// Both sides' eight combs over a stretch without wraps. The combs of a side
// run side by side within each frame, one lane each, and the two sides'
// feedback loops are interleaved so that their latencies overlap.
__attribute__((target_clones("avx2", "default"))) void RunCombs(std::array<FCombFilter, 8>& LeftCombs,
                                                                std::array<FCombFilter, 8>& RightCombs,
                                                                const float* __restrict Input, float* LeftSum,
                                                                float* RightSum, uint32_t Count, float Feedback,
                                                                float Damping)
{
    const FCombConstants K{FCombLanes{} + (1.0f - Damping), FCombLanes{} + Damping, FCombLanes{} + Feedback,
                           FCombLanes{} + 1e-15f, FCombBits{} + 0x7FFFFFFF};
    FCombSide Left(LeftCombs, LeftSum);
    FCombSide Right(RightCombs, RightSum);
    uint32_t j = 0;
    for (; j + CombBlock <= Count; j += CombBlock)
    {
        FCombBlock LeftBlock;
        FCombBlock RightBlock;
        LeftBlock.Load(Left, j);
        RightBlock.Load(Right, j);
#pragma GCC unroll 8
        for (uint32_t f = 0; f < CombBlock; ++f)
        {
            StepCombs(LeftBlock.Rows[f], Input[j + f], Left.Stores, K);
            StepCombs(RightBlock.Rows[f], Input[j + f], Right.Stores, K);
        }
        LeftBlock.Store(Left, j);
        RightBlock.Store(Right, j);
    }
    for (; j < Count; ++j)
    {
        StepSingleFrame(Left, Input, j, K);
        StepSingleFrame(Right, Input, j, K);
    }
    Left.Finish(LeftCombs, Count);
    Right.Finish(RightCombs, Count);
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

void FReverb::ProcessBlock(const float* Input, float* Left, float* Right, uint32_t Count)
{
    uint32_t Done = 0;
    while (Done < Count)
    {
        uint32_t Run = Count - Done;
        Run = UnwrappedRun(LeftCombs, Run);
        Run = UnwrappedRun(RightCombs, Run);
        Run = UnwrappedRun(LeftAllPasses, Run);
        Run = UnwrappedRun(RightAllPasses, Run);
        RunCombs(LeftCombs, RightCombs, Input + Done, Left + Done, Right + Done, Run, Feedback, Damping);
        RunAllPasses(LeftAllPasses, Left + Done, Run);
        RunAllPasses(RightAllPasses, Right + Done, Run);
        Done += Run;
    }
}
} // namespace Sound
