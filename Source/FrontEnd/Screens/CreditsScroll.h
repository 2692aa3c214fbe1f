#pragma once

// How far the credits text has risen: half a unit for every started step of
// elapsed game time, the step being one monitor refresh period.

#include <cstdint>

struct FCreditsScroll
{
    // Where the text's top lies on screen; it starts at the bottom edge.
    double Offset = 479.0;
    uint32_t StepMs = 16;
    int64_t PreviousMs = 0;
    bool bStarted = false;
};

// A period of 0 would divide by zero and one of minutes would stall the
// text: steps stay between 1 and 1000 ms.
FCreditsScroll StartCreditsScroll(uint32_t FramePeriodMs);

// One frame at game clock NowMs: the first frame counts one step, later
// ones the time since the frame before (none when the clock went back).
void AdvanceCreditsScroll(FCreditsScroll& Scroll, int64_t NowMs);
