#include "Flow/Clock/FrameClock.h"

#include "Platform/Input/InputBackend.h"
#include "Platform/Window/PrimaryMonitor.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

void InitDeltaTracker(FDeltaTracker& Tracker, int32_t First)
{
    Tracker = {First, 0, false};
}

int32_t TakeDelta(FDeltaTracker& Tracker, int32_t Now)
{
    // A flag, not a clock of 0, marks the first tick: a tick that happens at
    // clock 0 must not make the next one count as the first again.
    const bool bFirst = !Tracker.bTicked;
    const int32_t Previous = Tracker.Last;
    Tracker.Last = Now;
    Tracker.bTicked = true;
    if (bFirst)
    {
        return Tracker.First;
    }
    // Callers keep the clock in 32 bits: the difference wraps like theirs.
    const int32_t Elapsed = static_cast<int32_t>(static_cast<uint32_t>(Now) - static_cast<uint32_t>(Previous));
    return std::max(0, Elapsed);
}

uint32_t TakeSubStep(uint32_t PeriodMs, uint32_t& LeftMs)
{
    const uint32_t Step = std::min(PeriodMs, LeftMs);
    LeftMs -= Step;
    return Step;
}

uint32_t FramePeriodForRefreshRate(int64_t RefreshRate)
{
    if (RefreshRate <= 0)
    {
        return UnknownRefreshFramePeriodMs;
    }
    // Wide arithmetic: r * 1000 must not wrap for absurd rates, and a rate
    // above 1000 Hz must not give a step of 0 ms.
    const uint64_t Period = 1000000u / (static_cast<uint64_t>(RefreshRate) * 1000u);
    return static_cast<uint32_t>(std::max<uint64_t>(Period, 1));
}

namespace
{
std::optional<uint32_t> PeriodFromEnvironment()
{
    const char* Value = std::getenv(FramePeriodVariable);
    if (!Value)
    {
        return std::nullopt;
    }
    const std::string_view Text(Value);
    uint32_t Period = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Period);
    if (Error != std::errc() || End != Text.data() + Text.size() || Period == 0)
    {
        return std::nullopt;
    }
    return Period;
}
} // namespace

uint32_t MonitorFramePeriodMs(const FInputBackend& Backend)
{
    if (Backend.FixedFramePeriodMs)
    {
        return std::max<uint32_t>(*Backend.FixedFramePeriodMs, 1);
    }
    if (const std::optional<uint32_t> Period = PeriodFromEnvironment())
    {
        return *Period;
    }
    return FramePeriodForRefreshRate(PrimaryMonitorRefreshRate().value_or(0));
}
