#pragma once

// The sprite GAFs of the demo classes: crafts and enemies as distinct
// coloured shapes drawn for every direction they can face, items, plots,
// doors and effects.

#include "Resources/Gaf/GafTypes.h"
#include "Support/DemoGame/DemoEntrySet.h"

#include <span>
#include <string>

namespace DemoGame
{
void AddSpriteGafs(FEntrySet& Entries);

// A GAF of one looping animation that shows the pictures in turn, each for
// Duration (in 14-ms units).
std::vector<uint8_t> AnimationGaf(std::string Name, std::span<const FBitmap> Pictures, uint32_t Duration);
} // namespace DemoGame
