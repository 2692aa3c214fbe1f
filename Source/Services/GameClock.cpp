#include "Services/GameClock.h"

#include <chrono>

namespace
{
// The clock belongs to the game thread, like the event pump that freezes it.
struct FGameClockState
{
    bool bClockFrozen = false;
    int64_t ClockFrozenAt = 0;
    int64_t PausedTimeTotal = 0;
    FSteadyClockSource Source;
};

FGameClockState gClock;

int64_t SteadyNanoseconds()
{
    if (gClock.Source)
    {
        return gClock.Source();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

int64_t GameClockMs()
{
    const int64_t Now = gClock.bClockFrozen ? gClock.ClockFrozenAt : SteadyNanoseconds();
    return (Now - gClock.PausedTimeTotal) / 1000000;
}

int64_t ElapsedMilliseconds()
{
    return GameClockMs();
}

struct FScopedSteadyClock::FSaved
{
    FGameClockState State;
};

FScopedSteadyClock::FScopedSteadyClock(FSteadyClockSource Source) : Saved(std::make_unique<FSaved>(FSaved{gClock}))
{
    gClock = {};
    gClock.Source = std::move(Source);
}

FScopedSteadyClock::~FScopedSteadyClock()
{
    gClock = Saved->State;
}

void FreezeGameClock()
{
    if (gClock.bClockFrozen)
    {
        return;
    }
    gClock.ClockFrozenAt = SteadyNanoseconds();
    gClock.bClockFrozen = true;
}

void ThawGameClock()
{
    if (!gClock.bClockFrozen)
    {
        return;
    }
    gClock.PausedTimeTotal += SteadyNanoseconds() - gClock.ClockFrozenAt;
    gClock.bClockFrozen = false;
}

bool IsGameClockFrozen()
{
    return gClock.bClockFrozen;
}
