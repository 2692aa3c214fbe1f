#pragma once

// The per-level half of the sessions check: each level's state, stirred,
// goes out as a session text, comes back through the level loader and must
// write the same text again.

#include "Verify/Checks/CheckResults.h"

#include <array>
#include <cstdint>

class FResourceArchive;

struct FSessionTallies
{
    uint64_t Levels = 0;
    uint64_t Objects = 0;
    // Texts that held motion, speed, turn timeouts, tilts, poses and wrecks.
    std::array<uint64_t, 6> Seen{};
};

FCheckOutcome RoundTripEveryLevel(const FResourceArchive& Archive, FSessionTallies& Tallies);
