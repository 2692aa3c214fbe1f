#pragma once

// The frame's draw list: the scene's sprites, then the live FX, attached FX,
// things, ammunition and animated map tiles, sorted by depth.

struct FDrawContext;

void BuildDrawList(FDrawContext& Context);
