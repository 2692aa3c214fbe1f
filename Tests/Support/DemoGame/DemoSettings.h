#pragma once

// The settings text "QZCONF.TXT" and the difficulty table.

#include "Support/DemoGame/DemoEntrySet.h"

namespace DemoGame
{
void AddSettings(FEntrySet& Entries);
} // namespace DemoGame
