#pragma once

// The short fade or scan-line wipe over the menu background that follows the
// pause page when the game goes on.

#include "FrontEnd/Menus/Runner/MenuHost.h"

class FRenderer;
class FMenuArt;
struct FMenuSheets;

inline constexpr uint32_t ColourFadeFrameMs = 50;
inline constexpr uint32_t WipeFrameMs = 25;

// Five frames; the colour offset is left black after a colour fade. The
// transition's own texture is released when it ends, so that pausing again
// and again never fills the texture table.
void PlayScreenTransition(const FMenuHost& Host, FRenderer& Renderer, const FMenuArt& Art, const FMenuSheets& Sheets,
                          bool bColourFade, bool bFadeSound);
