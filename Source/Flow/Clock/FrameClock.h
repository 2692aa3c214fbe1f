#pragma once

// Frame timing: the delta tracker that measures each frame and the monitor
// refresh period that the level step cuts elapsed time into.

#include <cstdint>
#include <optional>

struct FInputBackend;

struct FDeltaTracker
{
    // Returned by the first tick.
    int32_t First = 0;
    // Clock of the previous tick.
    int32_t Last = 0;
    bool bTicked = false;
};

void InitDeltaTracker(FDeltaTracker& Tracker, int32_t First);

// Milliseconds since the previous tick, never negative; the first tick gives
// First.
int32_t TakeDelta(FDeltaTracker& Tracker, int32_t Now);

// The length of a frame's next sub-step: one period, or what is left of the
// frame's time when that is less; the length is taken from LeftMs.
uint32_t TakeSubStep(uint32_t PeriodMs, uint32_t& LeftMs);

// The period used when the display reports no refresh rate (a virtual
// display, a monitor without a mode): that of a 60 Hz monitor. A period of a
// whole frame would make a menu's first frame count as 1000 s of idling and
// let a stalled frame move the level in one enormous step.
inline constexpr uint32_t UnknownRefreshFramePeriodMs = 16;

// The step length for a refresh rate: 1000000 div (r * 1000) in whole
// milliseconds, at least 1; a rate of 0 or less (unknown) gives
// UnknownRefreshFramePeriodMs.
uint32_t FramePeriodForRefreshRate(int64_t RefreshRate);

// Environment variable that sets the frame period in milliseconds, whatever
// the display reports.
inline constexpr const char* FramePeriodVariable = "TALOX_FRAME_PERIOD_MS";

// The period of the primary monitor, unless an override is in force: the
// back end's fixed period first, then the environment variable.
uint32_t MonitorFramePeriodMs(const FInputBackend& Backend);
