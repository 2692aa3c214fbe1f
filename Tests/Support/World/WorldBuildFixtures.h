#pragma once

// Level-builder additions for whole-level tests of lifts, gates, pickups,
// generators, saving plots and the world build: door GAFs with an open and
// a close animation, and the FX classes every world build loads.

#include "Game/Level/Level.h"
#include "Resources/BlockText/BlockText.h"
#include "Support/LevelBuilder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Fixture
{
// Two animations ("open", "close") of Frames frames each, every frame
// lasting Duration 14-ms ticks.
std::vector<uint8_t> WriteDoorGaf(uint32_t Frames, uint32_t Duration = 1);

// A "lift" or "gate" class with its TYPE block; its GAF "<Name>.gaf" has two
// door animations of Frames frames of Duration ticks.
void AddDoorClass(FLevelBuilder& Builder, std::string Name, bool bLift, std::vector<FBlockProperty> TypeKeys,
                  uint32_t Frames = 4, std::vector<FBlockProperty> ClassKeys = {}, uint32_t Duration = 20);

// A pickup item class: TYPE Item with "Only-for-player" 1 and the keys
// given, and a TYPE Key block when KeyKeys is not empty.
void AddItemClass(FLevelBuilder& Builder, std::string Name, std::vector<FBlockProperty> ItemKeys,
                  std::vector<FBlockProperty> KeyKeys = {});

// FX classes of one-frame animations in "fx.gaf".
void AddFxClasses(FLevelBuilder& Builder, const std::vector<std::string>& Names);
// Every FX class a world build loads whatever the level holds.
void AddStandardFxClasses(FLevelBuilder& Builder);

// Loads the built level; fails the calling test when it does not load.
FLevel LoadBuiltLevel(const FLevelBuilder& Builder, const FResourceArchive& Archive);
} // namespace Fixture
