#pragma once

// The steady clock of the test programs: the system's own until a test
// drives it through FScopedSteadyClock.

#include "Services/GameClock.h"

#include <cstdint>
#include <functional>

// A steady clock in nanoseconds.
using FSteadyClockSource = std::function<int64_t()>;

// Drives the steady clock with Source and starts a fresh game clock (running,
// never stood) while it lives; both are restored after.
class FScopedSteadyClock
{
public:
    explicit FScopedSteadyClock(FSteadyClockSource Source);
    ~FScopedSteadyClock();
    FScopedSteadyClock(const FScopedSteadyClock&) = delete;
    FScopedSteadyClock& operator=(const FScopedSteadyClock&) = delete;

private:
    FScopedGameClockState GameClock;
    FSteadyClockSource Saved;
};
