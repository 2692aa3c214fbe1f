#pragma once

// The menu's flash: an electric arc across the whole menu page, added to the
// page's own picture, and the steps in which it fades. The menus draw only
// its first frame, for one frame, at the page's top-left corner.

#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <vector>

namespace DemoGame
{
// The pictures, brightest first: the flash the size of the menu page and
// see-through but for the arc, then the fading steps over the same place.
std::vector<FBitmap> MenuFlashBitmaps();

// The animation "flash" over those pictures, the first of them being bitmap
// FirstBitmap (1-based) of its file.
FGafAnimation MenuFlashAnimation(uint32_t FirstBitmap);
} // namespace DemoGame
