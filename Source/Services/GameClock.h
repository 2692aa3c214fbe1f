#pragma once

// The game clock: a steady millisecond counter that leaves out the time the
// game spent waiting (an inactive window), so timers measured with it do not
// jump when the game carries on.

#include <cstdint>

// Milliseconds since an arbitrary start, without the waits. Callers that keep
// it in 32 bits compare with unsigned differences.
int64_t GameClockMs();

// The same clock under the name the level loop uses.
int64_t ElapsedMilliseconds();

// Stops the clock; a second call while it stands does nothing.
void FreezeGameClock();

// Lets it run on from where it stopped; nothing when it runs already.
void ThawGameClock();

bool IsGameClockFrozen();

// What the clock keeps: whether it stands, since when, and all the time it
// has stood so far (steady-clock nanoseconds).
struct FGameClockState
{
    bool bClockFrozen = false;
    int64_t ClockFrozenAt = 0;
    int64_t PausedTimeTotal = 0;
};

// A running clock that has never stood, while it lives (tests); the clock's
// state from before comes back after.
class FScopedGameClockState
{
public:
    FScopedGameClockState();
    ~FScopedGameClockState();
    FScopedGameClockState(const FScopedGameClockState&) = delete;
    FScopedGameClockState& operator=(const FScopedGameClockState&) = delete;

private:
    FGameClockState Saved;
};
