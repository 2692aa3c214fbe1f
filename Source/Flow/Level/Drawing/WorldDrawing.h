#pragma once

// The level world of one frame: terrain and depth-sorted sprites in
// isometric order, with halos, ring gauges, the darkness pass and the
// silhouettes of objects hidden behind walls.

#include "Core/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct FDrawContext;

void DrawWorld(FDrawContext& Context);
// A co-op ring gauge: frame First + the fill in 32 steps of the ring sheet.
void DrawRingGauge(FDrawContext& Context, FVector2 Position, uint32_t First, float Fill, uint32_t Colour);
// An FX class whose name begins with "explosion".
bool IsExplosionFx(std::string_view ClassName);
size_t CountActivePlayers(const struct FLevelState& State);
