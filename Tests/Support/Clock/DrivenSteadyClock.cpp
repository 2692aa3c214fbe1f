/*
 * Serves the steady clock from an installed source when one is set, else from
 * std::chrono::steady_clock; FScopedSteadyClock swaps a source in and restores the previous one on
 * destruction, so scopes nest.
 */
#include "Support/Clock/DrivenSteadyClock.h"

#include "Platform/Clock/SteadyClock.h"

#include <chrono>
#include <utility>

namespace
{
FSteadyClockSource DrivenSource;
} // namespace

int64_t SteadyClockNanoseconds()
{
    if (DrivenSource)
    {
        return DrivenSource();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FScopedSteadyClock::FScopedSteadyClock(FSteadyClockSource Source)
    : Saved(std::exchange(DrivenSource, std::move(Source)))
{
}

FScopedSteadyClock::~FScopedSteadyClock()
{
    DrivenSource = std::move(Saved);
}
