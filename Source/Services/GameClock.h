#pragma once

// The game clock: a steady millisecond counter that leaves out the time the
// game spent waiting (an inactive window), so timers measured with it do not
// jump when the game carries on.

#include <cstdint>
#include <functional>
#include <memory>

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

// A steady clock in nanoseconds; the game reads the system's steady clock.
using FSteadyClockSource = std::function<int64_t()>;

// Replaces the steady clock and resets the frozen and paused state while it
// lives, so a test drives the game clock; everything is restored after.
class FScopedSteadyClock
{
public:
    explicit FScopedSteadyClock(FSteadyClockSource Source);
    ~FScopedSteadyClock();
    FScopedSteadyClock(const FScopedSteadyClock&) = delete;
    FScopedSteadyClock& operator=(const FScopedSteadyClock&) = delete;

private:
    struct FSaved;
    std::unique_ptr<FSaved> Saved;
};
