#pragma once

// Menu art and fonts: the menu page pictures, the menu fonts with their
// flash animation, the in-level menus and the mouse pointer.

#include "Support/DemoGame/DemoEntrySet.h"

namespace DemoGame
{
void AddMenuArt(FEntrySet& Entries);
} // namespace DemoGame
