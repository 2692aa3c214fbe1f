#pragma once

// One level of the combat sweep: its fixture and the duels fought on it.

#include "Verify/Checks/CheckResults.h"
#include "Verify/Checks/ScenarioFixture.h"

#include <optional>
#include <string>

struct FCombatTallies;
struct FObstacleBox;

// The player's level fixture as the sweep builds it, or nothing when the
// level has no player.
std::expected<std::optional<FScenarioFixture>, std::string> BuildCombatFixture(const FResourceArchive& Archive,
                                                                               const std::string& Entry,
                                                                               const std::string& Path);

// The duels: at most one turret and one armed seeker, each from the first
// free point near it that it can see and reach.
void FightTurretDuel(FScenarioFixture& Fixture, FCombatTallies& Tallies);
void FightCopDuel(FScenarioFixture& Fixture, FCombatTallies& Tallies);
