#pragma once

// The sprite GAFs of the demo classes: crafts and enemies as distinct
// coloured shapes drawn for every direction they can face, items, plots,
// doors, effects and the terrain tiles of each zone.

#include "Support/DemoGame/DemoEntrySet.h"
#include "Support/LevelBuilder.h"

namespace DemoGame
{
void AddSpriteGafs(FEntrySet& Entries);

// Replaces a level's plain terrain blocks with drawn ones that show their
// edges.
void DrawTerrainGraphics(Fixture::FLevelBuilder& Builder);
} // namespace DemoGame
