#pragma once

// The 24 campaign levels: small but playable, each with terrain, a player
// start, enemies of every kind, items, a key and its gate, a saving plot and
// a lift to the next level; the last level's lift ends the campaign.

#include "Support/DemoGame/DemoEntrySet.h"
#include "Support/LevelBuilder.h"

#include <cstddef>

namespace DemoGame
{
// The builder of campaign level Index (0..23).
Fixture::FLevelBuilder CampaignLevelBuilder(size_t Index);

// The level the recorded demo plays: a campaign level whose lift ends the
// game, with enemies that leave the demo's craft alive to its last record.
Fixture::FLevelBuilder DemoReplayLevelBuilder();

// A level without a player start, shown with the free camera that the arrow
// keys move.
Fixture::FLevelBuilder TourLevelBuilder();

// Where every level's player craft starts.
inline constexpr float PlayerStartX = 160;
inline constexpr float PlayerStartY = 96;

// Every level's files (the demo's too), the class libraries and the tiles.
void AddCampaignLevels(FEntrySet& Entries);
} // namespace DemoGame
