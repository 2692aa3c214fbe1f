#pragma once

// The story page, the credits, the end of the campaign and the in-level
// screen effects (the darkness vignette, the time-warp ring).

#include "Support/DemoGame/DemoEntrySet.h"

namespace DemoGame
{
void AddExtras(FEntrySet& Entries);
} // namespace DemoGame
