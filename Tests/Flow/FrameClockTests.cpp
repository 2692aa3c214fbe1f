/*
 * Checks the frame-timing helpers. It covers a delta tracker fed readings of a 32-bit millisecond
 * clock and the frame period derived from a refresh rate. It also covers the order in which a
 * backend's fixed period, FramePeriodVariable and the monitor decide that period, and freezing the
 * game clock over a hand-driven steady clock.
 */
#include "Flow/Clock/FrameClock.h"
#include "Platform/Input/InputBackend.h"
#include "Support/Clock/DrivenSteadyClock.h"
#include "Support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(DeltaTracker, FirstTickGivesTheStartValueThenElapsedTime)
{
    FDeltaTracker Tracker;
    InitDeltaTracker(Tracker, 16);
    EXPECT_EQ(TakeDelta(Tracker, 1000), 16);
    EXPECT_EQ(TakeDelta(Tracker, 1030), 30);
    EXPECT_EQ(TakeDelta(Tracker, 1030), 0);
    EXPECT_EQ(TakeDelta(Tracker, 1020), 0) << "never negative";
    // The backwards reading of 1020 became the new base, so 1025 gives 5 and not a delta from
    // 1030.
    EXPECT_EQ(TakeDelta(Tracker, 1025), 5);
    InitDeltaTracker(Tracker, 7);
    EXPECT_EQ(TakeDelta(Tracker, 5000), 7) << "a fresh start";
}

TEST(DeltaTracker, ATickAtClockZeroIsARealTick)
{
    FDeltaTracker Tracker;
    InitDeltaTracker(Tracker, 16);
    EXPECT_EQ(TakeDelta(Tracker, 0), 16);
    // A first reading of 0 still counts as the start, so 40 then gives the full 40.
    EXPECT_EQ(TakeDelta(Tracker, 40), 40);
    EXPECT_EQ(TakeDelta(Tracker, 0), 0);
    EXPECT_EQ(TakeDelta(Tracker, 14), 14);
}

TEST(DeltaTracker, TheThirtyTwoBitClockWrapsWithoutAJump)
{
    FDeltaTracker Tracker;
    InitDeltaTracker(Tracker, 16);
    TakeDelta(Tracker, std::numeric_limits<int32_t>::max() - 4);
    // From max-4 to min+5 is 4 steps to the maximum, 1 to wrap and 5 more: 10.
    EXPECT_EQ(TakeDelta(Tracker, std::numeric_limits<int32_t>::min() + 5), 10);
    TakeDelta(Tracker, -3);
    EXPECT_EQ(TakeDelta(Tracker, 4), 7);
}

TEST(FramePeriod, WholeMillisecondsOfTheRefreshRateAtLeastOne)
{
    const struct
    {
        int64_t Rate;
        uint32_t Period;
    } Cases[] = {
        {60, 16},
        {75, 13},
        {144, 6},
        {59, 16},
        {1, 1000},
        {1000, 1},
        {1001, 1},
        {240000, 1},
        {0, 16},
        {-60, 16},
        {std::numeric_limits<int64_t>::min(), 16},
        {4294968, 1},
        {int64_t(1) << 40, 1},
    };
    // The period is 1000 divided by the rate, truncated and at least 1: 75 gives 13, 144 gives 6,
    // and 4294968 gives 0 and so 1; rates of 0 or below give the 60 Hz period of 16.
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FramePeriodForRefreshRate(Case.Rate), Case.Period) << Case.Rate;
    }
}

TEST(FramePeriod, OverridesComeBeforeTheMonitor)
{
    FInputBackend Backend;
    {
        // No window system runs in this test: the monitor's rate is unknown,
        // and a 60 Hz monitor's period stands in for it.
        FScopedVariable Unset(FramePeriodVariable, nullptr);
        EXPECT_EQ(MonitorFramePeriodMs(Backend), 16u);
    }
    const struct
    {
        const char* Value;
        uint32_t Period;
    } Cases[] = {{"16", 16}, {"1", 1}, {"33", 33}, {"0", 16}, {"-5", 16}, {"16ms", 16}, {"", 16}, {"99999999999", 16}};
    // A string that is not a positive whole number, or that overflows, falls back to 16 as if
    // unset.
    for (const auto& Case : Cases)
    {
        FScopedVariable Set(FramePeriodVariable, Case.Value);
        EXPECT_EQ(MonitorFramePeriodMs(Backend), Case.Period) << Case.Value;
    }
    FScopedVariable Set(FramePeriodVariable, "20");
    Backend.FixedFramePeriodMs = 14;
    EXPECT_EQ(MonitorFramePeriodMs(Backend), 14u);
    // A fixed period of 0 is raised to the minimum of 1 and still wins over the variable.
    Backend.FixedFramePeriodMs = 0;
    EXPECT_EQ(MonitorFramePeriodMs(Backend), 1u);
    Backend.FixedFramePeriodMs.reset();
    EXPECT_EQ(MonitorFramePeriodMs(Backend), 20u);
}

TEST(GameClock, FreezingLeavesTheWaitOut)
{
    int64_t SteadyNs = 7'000'000'000;
    FScopedSteadyClock Clock([&SteadyNs] { return SteadyNs; });
    EXPECT_EQ(GameClockMs(), 7000);
    SteadyNs += 2'500'000;
    EXPECT_EQ(ElapsedMilliseconds(), 7002);
    FreezeGameClock();
    // Sixty seconds pass while frozen; the repeated freeze keeps the first freeze point, 7002.
    SteadyNs += 60'000'000'000;
    FreezeGameClock();
    EXPECT_EQ(GameClockMs(), 7002);
    ThawGameClock();
    EXPECT_EQ(GameClockMs(), 7002);
    SteadyNs += 1'000'000;
    EXPECT_EQ(GameClockMs(), 7003);
    ThawGameClock();
    EXPECT_EQ(GameClockMs(), 7003);
}
} // namespace
