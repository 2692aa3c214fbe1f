#pragma once

#include <cstdint>

// The system's steady clock in nanoseconds, the time base of the game clock.
// Every program links exactly one definition: the game, its tools and fuzz
// targets the system's own (TaloxSteadyClock); test programs one that their
// tests drive (Tests/Support/Clock).
int64_t SteadyClockNanoseconds();
