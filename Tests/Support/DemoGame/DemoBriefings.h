#pragma once

// The level briefings: the page a level opens with, written out letter by
// letter until fire closes it.

#include "Support/DemoGame/DemoEntrySet.h"

namespace DemoGame
{
void AddBriefings(FEntrySet& Entries);
} // namespace DemoGame
