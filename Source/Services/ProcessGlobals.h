#pragma once

// Process-wide values that the game flow publishes and the resource and world
// code reads. They live here, below both sides, so that neither has to
// include the other.

#include <cstdint>

// Language of the shown texts and of the spoken voices.
enum class ELanguage : uint8_t
{
    English = 1,
    Russian = 2,
};

// Set while this process plays a co-op level as a client: the host's
// snapshots then own the players' energy and shield and the population.
extern uint8_t bCoopClient;

// An ELanguage value; 2 selects the translated texts, anything else English.
extern uint8_t TextLanguage;

// Copy of the world time, stored by the level step before world code runs;
// voice choices use its low bits.
extern uint32_t gWorldTimeMs;
