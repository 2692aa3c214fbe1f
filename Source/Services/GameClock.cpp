/*
 * A pausable millisecond clock over the steady clock: freezing records the moment, thawing adds
 * the time stood to a running total, and readings subtract that total, so the value stays put
 * while frozen and resumes without a jump.
 */
#include "Services/GameClock.h"

#include "Platform/Clock/SteadyClock.h"

#include <utility>

namespace
{
// The clock belongs to the game thread, like the event pump that freezes it.
FGameClockState gClock;
} // namespace

int64_t GameClockMs()
{
    const int64_t Now = gClock.bClockFrozen ? gClock.ClockFrozenAt : SteadyClockNanoseconds();
    return (Now - gClock.PausedTimeTotal) / 1000000;
}

int64_t ElapsedMilliseconds()
{
    return GameClockMs();
}

FScopedGameClockState::FScopedGameClockState() : Saved(std::exchange(gClock, {})) {}

FScopedGameClockState::~FScopedGameClockState()
{
    gClock = Saved;
}

void FreezeGameClock()
{
    if (gClock.bClockFrozen)
    {
        return;
    }
    gClock.ClockFrozenAt = SteadyClockNanoseconds();
    gClock.bClockFrozen = true;
}

void ThawGameClock()
{
    if (!gClock.bClockFrozen)
    {
        return;
    }
    // For example, frozen at 5 s and thawed at 7 s adds 2e9 ns, so readings continue from the
    // frozen value.
    gClock.PausedTimeTotal += SteadyClockNanoseconds() - gClock.ClockFrozenAt;
    gClock.bClockFrozen = false;
}

bool IsGameClockFrozen()
{
    return gClock.bClockFrozen;
}
