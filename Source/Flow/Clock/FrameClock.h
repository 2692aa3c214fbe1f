#pragma once

// Frame timing: the delta tracker that measures each frame and the monitor
// refresh period that the level step cuts elapsed time into.

#include <cstdint>
#include <optional>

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

// The step length for a refresh rate: 1000000 div (r * 1000) in whole
// milliseconds, at least 1; a rate of 0 or less (unknown) gives 1000000 so
// that each frame's whole elapsed time is one step.
uint32_t FramePeriodForRefreshRate(int64_t RefreshRate);

// Environment variable that sets the frame period in milliseconds for
// headless runs, where the display reports no refresh rate.
inline constexpr const char* FramePeriodVariable = "TALOX_FRAME_PERIOD_MS";

// The period of the primary monitor, unless an override is in force: the
// process-wide FramePeriodOverrideMs first, then the environment variable.
uint32_t MonitorFramePeriodMs();

// Set by tests (through FScopedFramePeriod) and by start-up; at least 1.
extern std::optional<uint32_t> FramePeriodOverrideMs;

class FScopedFramePeriod
{
public:
    explicit FScopedFramePeriod(std::optional<uint32_t> PeriodMs);
    ~FScopedFramePeriod();
    FScopedFramePeriod(const FScopedFramePeriod&) = delete;
    FScopedFramePeriod& operator=(const FScopedFramePeriod&) = delete;

private:
    std::optional<uint32_t> Saved;
};
