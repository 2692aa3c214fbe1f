#pragma once

// The block engine behind the mixer's voice loop. Voices are mixed eight at a
// time, a block of frames at a time: each voice's read positions and
// interpolated values are worked out first, then the filters and gains of
// the eight voices run side by side (their one-frame feedback loops would
// otherwise stall on each other's latency), and the results are added to the
// output in voice order, so every value comes out exactly as a plain
// frame-by-frame mix would give it.

#include "Sound/Mixer/MixerTypes.h"

#include <cstdint>

namespace Sound
{
struct FMixPass;

// Eight voices side by side give the filters and gains two independent
// vectors of work a frame, so their latencies overlap.
inline constexpr uint32_t VoiceGroupSize = 8;

// One voice as the block engine mixes it during a pass.
struct FVoiceJob
{
    const float* Data = nullptr;
    int64_t Frames = 0;
    uint32_t Stride = 0;
    uint32_t RightOffset = 0;
    double Step = 0.0;
    double* Position = nullptr;
    FVoiceState* Voice = nullptr;
    float TargetLeft = 0.0f;
    float TargetRight = 0.0f;
    float Coefficient = 0.0f;
    bool bLoop = false;
    bool bLowPass = false;
    bool bFading = false;
    bool bSend = false;
    // Set by the mix: the voice still sounds after this pass.
    bool bAlive = true;
};

// Fills a job for a voice; sets its gains at once if it was never heard.
FVoiceJob MakeVoiceJob(const FSample& Sample, double& Position, bool bLoop, float TargetLeft, float TargetRight,
                       float LowPass, bool bFading, bool bSend, FVoiceState& Voice, uint32_t DeviceRate);

// Mixes up to VoiceGroupSize voices into the pass output, and those with a
// send into Send, as if each were mixed whole in the order given.
void MixVoiceGroup(FVoiceJob* Jobs, uint32_t Count, const FMixPass& Pass, float* Send);
} // namespace Sound
