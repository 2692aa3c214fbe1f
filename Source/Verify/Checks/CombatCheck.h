#pragma once

// The combat rules on the real data: turret route timers, then on every
// level with a player the test player "Jack" spins and fires, throws
// grenades, fights a turret and an armed seeker, wrecks a two-piece turret
// and lets the generators breed; then timed codes, every surprise type and
// the six scenario checks.

#include "Verify/Checks/CheckResults.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>

class FResourceArchive;
struct FAmmo;

struct FCombatTallies
{
    uint64_t Levels = 0;
    uint64_t PlayerShots = 0;
    uint64_t SpinTurretShots = 0;
    uint64_t GrenadesBounced = 0;
    uint64_t SparkingLevels = 0;
    uint64_t Destroyed = 0;
    uint64_t Wrecked = 0;
    uint64_t Dropped = 0;
    uint64_t Effects = 0;
    uint64_t TurretDuels = 0;
    uint64_t TurretDuelShots = 0;
    float DamageTaken = 0.0f;
    uint64_t CopDuels = 0;
    std::set<std::string> CopClasses;
    uint64_t CopDuelShots = 0;
    uint64_t Births = 0;
    uint64_t Generators = 0;
};

uint64_t CountBouncedAmmo(std::span<const FAmmo> Ammo);

// Phase 1: a lone turret's route-search timers over three placements.
FCheckOutcome CheckTurretTimers();

// Phase 2: every level of the archive that has a player.
FCheckOutcome SweepCombatLevels(const FResourceArchive& Archive, FCombatTallies& Tallies);

// Phase 3 rules without level data.
FCheckOutcome CheckTimedCode();
FCheckOutcome CheckEverySurprise();

FCheckReport CheckCombat(const FResourceArchive& Archive);
