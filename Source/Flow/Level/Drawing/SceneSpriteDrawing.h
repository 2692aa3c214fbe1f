#pragma once

// One scene item, one row of terrain, and the walk through the sorted list
// that interleaves them in isometric order.

#include "Render/Scene/LevelScene.h"

#include <cstdint>
#include <optional>

struct FDrawContext;

void DrawSceneSprite(FDrawContext& Context, const FSceneSprite& Sprite, uint32_t SilhouetteColour);
// Terrain of one MAP_ row; with a depth, only the upper layers' tiles of that
// BLK_ depth.
void DrawTerrainRow(FDrawContext& Context, int32_t Row, std::optional<int32_t> Depth);
// Items of one layer below the limit, from where the last call stopped.
void DrawSpritesUpTo(FDrawContext& Context, uint64_t Limit, uint64_t Layer);
// Neither a shadow nor an overlay, of an object that has a silhouette colour.
bool HasSilhouette(const FDrawContext& Context, const FSceneSprite& Sprite);
