#pragma once

// The game clock: a steady millisecond counter that leaves out the time the
// game spent waiting (an inactive window), so timers measured with it do not
// jump when the game carries on.

#include <cstdint>

// Milliseconds since an arbitrary start, without the waits. Callers that keep
// it in 32 bits compare with unsigned differences.
int64_t GameClockMs();

// Stops the clock; a second call while it stands does nothing.
void FreezeGameClock();

// Lets it run on from where it stopped; nothing when it runs already.
void ThawGameClock();

bool IsGameClockFrozen();
