#include "Sound/Dsp/MixerVoiceBlock.h"

#include "Sound/Dsp/MixerLaws.h"
#include "Sound/Mixer/Mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Sound
{
namespace
{
constexpr uint32_t BlockFrames = 128;
constexpr uint32_t LaneCount = 2 * VoiceGroupSize;

// Left and right of four voices side by side; a group spans VectorCount of
// them, lane L in vector L / 8.
constexpr uint32_t LanesPerVector = 8;
constexpr uint32_t VectorCount = LaneCount / LanesPerVector;
typedef float FLanes __attribute__((vector_size(4 * LanesPerVector)));
typedef int32_t FLaneBits __attribute__((vector_size(4 * LanesPerVector)));

constexpr uint64_t MantissaBits = (uint64_t{1} << 52) - 1;
constexpr uint64_t ImplicitBit = uint64_t{1} << 52;

// Read positions advance by adding the step in double precision, one frame
// at a time. Within one binade, unless rounding the step to the binade's
// spacing is an exact tie, every such addition adds the same amount, so the
// positions of a run are start + k x increment, bit for bit, and no frame
// has to wait for the previous one.
struct FPositionRun
{
    uint32_t Frames = 0;
    double Increment = 0.0;
};

[[gnu::always_inline]] inline FPositionRun ExactRun(double At, double Step, int64_t FrameCount, uint32_t Limit)
{
    FPositionRun Run;
    if (!(At >= 1.0) || !(At < 0x1p52))
    {
        return Run;
    }
    const uint64_t Bits = std::bit_cast<uint64_t>(At);
    const int Exponent = static_cast<int>(Bits >> 52) - 1023;
    const double Spacing = std::bit_cast<double>(static_cast<uint64_t>(Exponent - 52 + 1023) << 52);
    const double Top = std::bit_cast<double>(static_cast<uint64_t>(Exponent + 1 + 1023) << 52);
    const double Next = At + Step;
    if (!(Next < Top))
    {
        return Run;
    }
    const double Increment = Next - At;
    if (std::fabs(Step - Increment) == 0.5 * Spacing)
    {
        return Run;
    }
    // Positions in units of the binade's spacing.
    const int64_t Start = static_cast<int64_t>((Bits & MantissaBits) | ImplicitBit);
    const int64_t Units = static_cast<int64_t>((std::bit_cast<uint64_t>(Next) & MantissaBits) | ImplicitBit) - Start;
    int64_t Count = Limit;
    if (Units > 0)
    {
        // Every addition of the run must land below the binade's top.
        Count = std::min<int64_t>(Count, ((int64_t{1} << 53) - 1 - Start) / Units);
    }
    // Every frame of the run reads below the sample's last frame, so that it
    // meets neither the end nor the wrap of the second read index.
    const double LastFrame = static_cast<double>(FrameCount - 1);
    if (LastFrame < Top)
    {
        if (!(LastFrame > At))
        {
            return Run;
        }
        const int64_t Bound = static_cast<int64_t>(LastFrame / Spacing);
        if (Units > 0)
        {
            Count = std::min<int64_t>(Count, (Bound - Start + Units - 1) / Units);
        }
    }
    Run.Frames = static_cast<uint32_t>(std::max<int64_t>(Count, 0));
    Run.Increment = Increment;
    return Run;
}

typedef double FQuad __attribute__((vector_size(32)));
typedef float FQuadValues __attribute__((vector_size(16)));
typedef int32_t FQuadIndex __attribute__((vector_size(16)));
typedef float FEightValues __attribute__((vector_size(32)));

// Four frames of a run at a time for mono and stereo samples, the common
// layouts: positions, read indices and fractions side by side, then the
// two neighbouring frames of each read fetched with one load.
template <uint32_t Channels>
[[gnu::always_inline]] inline uint32_t EmitQuads(const float* Data, double At, double Increment, uint32_t Run,
                                                 float* __restrict Lanes)
{
    FQuad Offsets = {0.0, 1.0, 2.0, 3.0};
    const FQuad Four = {4.0, 4.0, 4.0, 4.0};
    const FQuad Steps = {Increment, Increment, Increment, Increment};
    const FQuad Start = {At, At, At, At};
    uint32_t k = 0;
    for (; k + 4 <= Run; k += 4)
    {
        const FQuad Where = Start + Offsets * Steps;
        Offsets += Four;
        const FQuadIndex I0 = __builtin_convertvector(Where, FQuadIndex);
        const FQuadValues T = __builtin_convertvector(Where - __builtin_convertvector(I0, FQuad), FQuadValues);
        if constexpr (Channels == 2)
        {
            // Each read fetches its frame and the next, left and right; two
            // reads share a wide vector, frames 0 and 2 in its low half.
            FQuadValues Pair[4];
#pragma GCC unroll 4
            for (uint32_t q = 0; q < 4; ++q)
            {
                std::memcpy(&Pair[q], Data + 2 * static_cast<int64_t>(I0[q]), sizeof(FQuadValues));
            }
            const FEightValues Pairs[2] = {__builtin_shufflevector(Pair[0], Pair[1], 0, 1, 2, 3, 4, 5, 6, 7),
                                           __builtin_shufflevector(Pair[2], Pair[3], 0, 1, 2, 3, 4, 5, 6, 7)};
            const FEightValues A = __builtin_shufflevector(Pairs[0], Pairs[1], 0, 1, 8, 9, 4, 5, 12, 13);
            const FEightValues B = __builtin_shufflevector(Pairs[0], Pairs[1], 2, 3, 10, 11, 6, 7, 14, 15);
            const FEightValues Fraction = __builtin_shufflevector(T, T, 0, 0, 2, 2, 1, 1, 3, 3);
            const FEightValues Value = A + Fraction * (B - A);
            const float* Values = reinterpret_cast<const float*>(&Value);
            std::memcpy(Lanes + k * LaneCount, Values, 2 * sizeof(float));
            std::memcpy(Lanes + (k + 2) * LaneCount, Values + 2, 2 * sizeof(float));
            std::memcpy(Lanes + (k + 1) * LaneCount, Values + 4, 2 * sizeof(float));
            std::memcpy(Lanes + (k + 3) * LaneCount, Values + 6, 2 * sizeof(float));
        }
        else
        {
            FQuadValues A;
            FQuadValues B;
            for (uint32_t q = 0; q < 4; ++q)
            {
                A[q] = Data[I0[q]];
                B[q] = Data[I0[q] + 1];
            }
            const FQuadValues Value = A + T * (B - A);
            for (uint32_t q = 0; q < 4; ++q)
            {
                Lanes[(k + q) * LaneCount] = Value[q];
                Lanes[(k + q) * LaneCount + 1] = Value[q];
            }
        }
    }
    return k;
}

// Interpolated left and right of up to Count frames into Lanes (LaneCount
// values a frame). Returns the frames read: fewer when a one-shot voice ran
// out, which then ends.
[[gnu::always_inline]] inline uint32_t ReadVoice(FVoiceJob& Job, uint32_t Count, float* __restrict Lanes)
{
    const float* __restrict const Data = Job.Data;
    const int64_t Stride = Job.Stride;
    const int64_t RightOffset = Job.RightOffset;
    const int64_t FrameCount = Job.Frames;
    const double Frames = static_cast<double>(FrameCount);
    const double Step = Job.Step;
    double At = *Job.Position;
    // Read indices of the four-frame path are 32-bit.
    const bool bQuads = FrameCount < (int64_t{1} << 31);
    const auto Emit = [&](uint32_t Frame, double Where, int64_t I0, int64_t I1) __attribute__((always_inline))
    {
        const float T = static_cast<float>(Where - static_cast<double>(I0));
        const float* A = Data + I0 * Stride;
        const float* B = Data + I1 * Stride;
        Lanes[Frame * LaneCount] = A[0] + T * (B[0] - A[0]);
        Lanes[Frame * LaneCount + 1] = A[RightOffset] + T * (B[RightOffset] - A[RightOffset]);
    };
    uint32_t j = 0;
    while (j < Count)
    {
        const FPositionRun Run = ExactRun(At, Step, FrameCount, Count - j);
        if (Run.Frames > 0)
        {
            uint32_t k = 0;
            if (bQuads && Stride == 2 && RightOffset == 1)
            {
                k = EmitQuads<2>(Data, At, Run.Increment, Run.Frames, Lanes + j * LaneCount);
            }
            else if (bQuads && Stride == 1)
            {
                k = EmitQuads<1>(Data, At, Run.Increment, Run.Frames, Lanes + j * LaneCount);
            }
            for (; k < Run.Frames; ++k)
            {
                const double Where = At + static_cast<double>(k) * Run.Increment;
                const int64_t I0 = static_cast<int64_t>(Where);
                Emit(j + k, Where, I0, I0 + 1);
            }
            At += static_cast<double>(Run.Frames) * Run.Increment;
            j += Run.Frames;
            continue;
        }
        if (At >= Frames)
        {
            if (!Job.bLoop)
            {
                Job.bAlive = false;
                break;
            }
            At = std::fmod(At, Frames);
        }
        const int64_t I0 = static_cast<int64_t>(At);
        int64_t I1 = I0 + 1;
        if (I1 >= FrameCount)
        {
            I1 = Job.bLoop ? 0 : I0;
        }
        Emit(j, At, I0, I1);
        At += Step;
        ++j;
    }
    *Job.Position = At;
    return j;
}

// Four stereo frames of a buffer.
typedef float FFourPairs __attribute__((vector_size(32)));

// Adds the group's pairs of Count frames to Target (a stereo buffer), voice
// by voice within each frame. Four frames at a time the rows of each four
// voices are transposed, so that each voice's pairs line up with the
// target's frames.
[[gnu::always_inline]] inline void AddPairs(const float* __restrict Rows, uint32_t Count, float* __restrict Target)
{
    constexpr uint32_t QuadsPerRow = VoiceGroupSize / 4;
    uint32_t j = 0;
    for (; j + 4 <= Count; j += 4)
    {
        FFourPairs Sum;
        std::memcpy(&Sum, Target + 2 * j, sizeof(Sum));
#pragma GCC unroll 2
        for (uint32_t Quad = 0; Quad < QuadsPerRow; ++Quad)
        {
            FQuad Row[4];
#pragma GCC unroll 4
            for (uint32_t r = 0; r < 4; ++r)
            {
                std::memcpy(&Row[r], Rows + (j + r) * LaneCount + 8 * Quad, sizeof(FQuad));
            }
            const FQuad Even01 = __builtin_shufflevector(Row[0], Row[1], 0, 4, 2, 6);
            const FQuad Odd01 = __builtin_shufflevector(Row[0], Row[1], 1, 5, 3, 7);
            const FQuad Even23 = __builtin_shufflevector(Row[2], Row[3], 0, 4, 2, 6);
            const FQuad Odd23 = __builtin_shufflevector(Row[2], Row[3], 1, 5, 3, 7);
            const FQuad Voices[4] = {
                __builtin_shufflevector(Even01, Even23, 0, 1, 4, 5), __builtin_shufflevector(Odd01, Odd23, 0, 1, 4, 5),
                __builtin_shufflevector(Even01, Even23, 2, 3, 6, 7), __builtin_shufflevector(Odd01, Odd23, 2, 3, 6, 7)};
#pragma GCC unroll 4
            for (const FQuad& Voice : Voices)
            {
                Sum += (FFourPairs)Voice;
            }
        }
        std::memcpy(Target + 2 * j, &Sum, sizeof(Sum));
    }
    for (; j < Count; ++j)
    {
        const float* Frame = Rows + j * LaneCount;
        for (uint32_t v = 0; v < VoiceGroupSize; ++v)
        {
            Target[2 * j] += Frame[2 * v];
            Target[2 * j + 1] += Frame[2 * v + 1];
        }
    }
}

// Adds the group's frames to the output and the send buffer, voice by voice
// within each frame, as the plain mix would. Lanes of silent or finished
// voices hold +0, which leaves every sum as it was (the sums start at +0 and
// so never hold -0).
template <bool bMono>
[[gnu::always_inline]] inline void AddFrames(const float* __restrict Out, const float* __restrict SendOut,
                                             uint32_t Count, float* __restrict Output, float* __restrict Send)
{
    if constexpr (bMono)
    {
        for (uint32_t j = 0; j < Count; ++j)
        {
            const float* Frame = Out + j * LaneCount;
            float Value = Output[j];
            for (uint32_t v = 0; v < VoiceGroupSize; ++v)
            {
                Value += (Frame[2 * v] + Frame[2 * v + 1]) * 0.5f;
            }
            Output[j] = Value;
        }
    }
    else
    {
        AddPairs(Out, Count, Output);
    }
    if (Send)
    {
        AddPairs(SendOut, Count, Send);
    }
}
// Filter and gain state of a group, one lane per voice and side.
struct FGroupLanes
{
    FLanes Gain[VectorCount]{};
    FLanes Filter[VectorCount]{};
    FLanes Target[VectorCount]{};
    FLanes Coefficient[VectorCount]{};
    FLaneBits LowPass[VectorCount]{};
    FLaneBits Fading[VectorCount]{};
    FLaneBits Sends[VectorCount]{};
    FLanes Smoothing{};
    FLanes Fade{};

    // Through a pointer to the element type: clang binds no reference to a
    // vector element.
    float& Lane(FLanes (&Field)[VectorCount], uint32_t Index)
    {
        return reinterpret_cast<float*>(&Field[Index / LanesPerVector])[Index % LanesPerVector];
    }
    int32_t& Lane(FLaneBits (&Field)[VectorCount], uint32_t Index)
    {
        return reinterpret_cast<int32_t*>(&Field[Index / LanesPerVector])[Index % LanesPerVector];
    }
};

// Low-pass, gain and output of each frame for the whole group; the vectors
// of a frame are independent, so their feedback loops overlap. With
// bPartial, lanes of voices that ended within the block keep their state
// from their last frame and give +0 after it.
template <bool bPartial>
[[gnu::always_inline]] inline void MixLanes(const float* __restrict In, float* __restrict Out,
                                            float* __restrict SendOut, uint32_t Frames,
                                            const FLaneBits (&LiveUntil)[VectorCount], FGroupLanes& Lanes)
{
    FLanes Gain[VectorCount];
    FLanes Filter[VectorCount];
    for (uint32_t h = 0; h < VectorCount; ++h)
    {
        Gain[h] = Lanes.Gain[h];
        Filter[h] = Lanes.Filter[h];
    }
    for (uint32_t j = 0; j < Frames; ++j)
    {
#pragma GCC unroll 2
        for (uint32_t h = 0; h < VectorCount; ++h)
        {
            const size_t At = j * LaneCount + h * LanesPerVector;
            FLanes Value;
            std::memcpy(&Value, In + At, sizeof(Value));
            const FLanes Filtered = Filter[h] + Lanes.Coefficient[h] * (Value - Filter[h]);
            Value = Lanes.LowPass[h] ? Filtered : Value;
            const FLanes Next =
                Lanes.Fading[h] ? Gain[h] * Lanes.Fade : Gain[h] + Lanes.Smoothing * (Lanes.Target[h] - Gain[h]);
            FLanes Heard = Value * Next;
            if constexpr (bPartial)
            {
                const FLaneBits Live = (FLaneBits{} + static_cast<int32_t>(j)) < LiveUntil[h];
                Filter[h] = (Lanes.LowPass[h] & Live) ? Filtered : Filter[h];
                Gain[h] = Live ? Next : Gain[h];
                Heard = reinterpret_cast<FLanes>(reinterpret_cast<FLaneBits>(Heard) & Live);
            }
            else
            {
                Filter[h] = Lanes.LowPass[h] ? Filtered : Filter[h];
                Gain[h] = Next;
            }
            std::memcpy(Out + At, &Heard, sizeof(Heard));
            const FLanes Sent = reinterpret_cast<FLanes>(reinterpret_cast<FLaneBits>(Heard) & Lanes.Sends[h]);
            std::memcpy(SendOut + At, &Sent, sizeof(Sent));
        }
    }
    for (uint32_t h = 0; h < VectorCount; ++h)
    {
        Lanes.Gain[h] = Gain[h];
        Lanes.Filter[h] = Filter[h];
    }
}
} // namespace

FVoiceJob MakeVoiceJob(const FSample& Sample, double& Position, bool bLoop, float TargetLeft, float TargetRight,
                       float LowPass, bool bFading, bool bSend, FVoiceState& Voice, uint32_t DeviceRate)
{
    if (!Voice.bGainsSet)
    {
        // A new voice starts at full level, not from silence.
        Voice.GainLeft = TargetLeft;
        Voice.GainRight = TargetRight;
        Voice.bGainsSet = true;
    }
    FVoiceJob Job;
    Job.Data = Sample.Samples.data();
    Job.Frames = static_cast<int64_t>(SampleFrames(Sample));
    Job.Stride = Sample.Channels;
    Job.RightOffset = Sample.Channels >= 2 ? 1 : 0;
    Job.Step = static_cast<double>(Sample.SampleRate) / DeviceRate;
    Job.Position = &Position;
    Job.Voice = &Voice;
    Job.TargetLeft = TargetLeft;
    Job.TargetRight = TargetRight;
    Job.bLowPass = LowPass > 0.0f;
    Job.Coefficient = Job.bLowPass ? LowPassCoefficient(LowPass, DeviceRate) : 0.0f;
    Job.bLoop = bLoop;
    Job.bFading = bFading;
    Job.bSend = bSend;
    return Job;
}

__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void MixVoiceGroup(FVoiceJob* Jobs, uint32_t Count,
                                                                                       const FMixPass& Pass,
                                                                                       float* Send)
{
    FGroupLanes Lanes;
    bool bAnySend = false;
    for (uint32_t v = 0; v < Count; ++v)
    {
        const FVoiceJob& Job = Jobs[v];
        const int32_t All = -1;
        for (uint32_t Side = 0; Side < 2; ++Side)
        {
            const uint32_t Lane = 2 * v + Side;
            Lanes.Lane(Lanes.Gain, Lane) = Side == 0 ? Job.Voice->GainLeft : Job.Voice->GainRight;
            Lanes.Lane(Lanes.Filter, Lane) = Side == 0 ? Job.Voice->FilterLeft : Job.Voice->FilterRight;
            Lanes.Lane(Lanes.Target, Lane) = Side == 0 ? Job.TargetLeft : Job.TargetRight;
            Lanes.Lane(Lanes.Coefficient, Lane) = Job.Coefficient;
            Lanes.Lane(Lanes.LowPass, Lane) = Job.bLowPass ? All : 0;
            Lanes.Lane(Lanes.Fading, Lane) = Job.bFading ? All : 0;
            Lanes.Lane(Lanes.Sends, Lane) = Job.bSend ? All : 0;
        }
        bAnySend = bAnySend || Job.bSend;
    }
    Lanes.Smoothing = FLanes{} + Pass.Smoothing;
    Lanes.Fade = FLanes{} + Pass.Fade;
    float* const GroupSend = bAnySend ? Send : nullptr;
    alignas(64) float In[BlockFrames * LaneCount];
    alignas(64) float Out[BlockFrames * LaneCount];
    alignas(64) float SendOut[BlockFrames * LaneCount];
    std::memset(In, 0, sizeof(In));
    bool bLive[VoiceGroupSize] = {};
    for (uint32_t v = 0; v < Count; ++v)
    {
        bLive[v] = true;
    }
    for (uint32_t Done = 0; Done < Pass.FrameCount; Done += BlockFrames)
    {
        const uint32_t Frames = std::min(BlockFrames, Pass.FrameCount - Done);
        FLaneBits LiveUntil[VectorCount]{};
        bool bAllLive = true;
        for (uint32_t v = 0; v < Count; ++v)
        {
            uint32_t Read = 0;
            if (bLive[v])
            {
                Read = ReadVoice(Jobs[v], Frames, In + 2 * v);
                bLive[v] = Jobs[v].bAlive;
            }
            LiveUntil[2 * v / LanesPerVector][2 * v % LanesPerVector] = static_cast<int32_t>(Read);
            LiveUntil[(2 * v + 1) / LanesPerVector][(2 * v + 1) % LanesPerVector] = static_cast<int32_t>(Read);
            bAllLive = bAllLive && Read == Frames;
        }
        if (bAllLive && Count == VoiceGroupSize)
        {
            MixLanes<false>(In, Out, SendOut, Frames, LiveUntil, Lanes);
        }
        else
        {
            MixLanes<true>(In, Out, SendOut, Frames, LiveUntil, Lanes);
        }
        float* const BlockSend = GroupSend ? GroupSend + 2 * static_cast<size_t>(Done) : nullptr;
        if (Pass.bMono)
        {
            AddFrames<true>(Out, SendOut, Frames, Pass.Output + Done, BlockSend);
        }
        else
        {
            AddFrames<false>(Out, SendOut, Frames, Pass.Output + 2 * static_cast<size_t>(Done), BlockSend);
        }
    }
    for (uint32_t v = 0; v < Count; ++v)
    {
        FVoiceJob& Job = Jobs[v];
        Job.Voice->GainLeft = Lanes.Lane(Lanes.Gain, 2 * v);
        Job.Voice->GainRight = Lanes.Lane(Lanes.Gain, 2 * v + 1);
        Job.Voice->FilterLeft = Lanes.Lane(Lanes.Filter, 2 * v);
        Job.Voice->FilterRight = Lanes.Lane(Lanes.Filter, 2 * v + 1);
        if (Job.bAlive && Job.bFading)
        {
            Job.bAlive = Job.Voice->GainLeft >= 0.0001f || Job.Voice->GainRight >= 0.0001f;
        }
    }
}
} // namespace Sound
