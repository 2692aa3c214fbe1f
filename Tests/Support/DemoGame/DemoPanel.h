#pragma once

// The HUD panel: gauges, lamps, the pictures around the radar and the
// counters, its fonts, the screen borders, the bonus fonts of the briefing
// page and text screens, the surprise icons and the nine weapon icons.

#include "Support/DemoGame/DemoEntrySet.h"

namespace DemoGame
{
void AddPanelArt(FEntrySet& Entries);
} // namespace DemoGame
