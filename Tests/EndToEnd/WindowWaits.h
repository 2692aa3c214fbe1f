#pragma once

// Waiting on the game as a player would: for a condition, with a generous
// limit.

#include "GameProcess.h"

#include <chrono>
#include <thread>

namespace EndToEnd
{
using namespace std::chrono_literals;

template <typename FCondition>
bool WaitFor(FCondition Condition, std::chrono::seconds Limit)
{
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (!Condition())
    {
        if (std::chrono::steady_clock::now() >= End)
        {
            return false;
        }
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

} // namespace EndToEnd
