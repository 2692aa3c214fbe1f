/*
 * Clamps the refresh period into a step length once, then on each frame lowers the text's offset
 * by half a unit for every started step of elapsed time.
 */
#include "FrontEnd/Screens/CreditsScroll.h"

#include <algorithm>

namespace
{
constexpr uint32_t ShortestStepMs = 1;
constexpr uint32_t LongestStepMs = 1000;
constexpr double RisePerStep = 0.5;
} // namespace

FCreditsScroll StartCreditsScroll(uint32_t FramePeriodMs)
{
    FCreditsScroll Scroll;
    Scroll.StepMs = std::clamp(FramePeriodMs, ShortestStepMs, LongestStepMs);
    return Scroll;
}

void AdvanceCreditsScroll(FCreditsScroll& Scroll, int64_t NowMs)
{
    const int64_t Elapsed = Scroll.bStarted ? std::max<int64_t>(0, NowMs - Scroll.PreviousMs) : Scroll.StepMs;
    Scroll.bStarted = true;
    Scroll.PreviousMs = NowMs;
    // Counted, not looped over: a long stall costs one division.
    const int64_t Steps = (Elapsed + Scroll.StepMs - 1) / Scroll.StepMs;
    // With StepMs 16 and 33 ms elapsed, Steps = (33 + 15) / 16 = 3, so Offset falls by 1.5; 0 ms
    // elapsed gives no step.
    Scroll.Offset -= RisePerStep * double(Steps);
}
