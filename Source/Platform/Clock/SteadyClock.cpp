/*
 * Reads the standard steady clock and converts its time since epoch to nanoseconds.
 */
#include "Platform/Clock/SteadyClock.h"

#include <chrono>

int64_t SteadyClockNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
