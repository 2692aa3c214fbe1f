#pragma once

// What the level's drawing reads and keeps in one frame.

#include "Render/Scene/LevelScene.h"

#include <cstdint>
#include <limits>

class FRenderer;
class FResourceArchive;
struct FLevelFrame;
struct FLevelState;

inline constexpr uint64_t NoDepthLimit = std::numeric_limits<uint64_t>::max();

struct FDrawContext
{
    FLevelState& State;
    FLevelFrame& Frame;
    FRenderer& Renderer;
    const FResourceArchive& Archive;
    // The camera floored, for every world position of the frame.
    int32_t CameraX = 0;
    int32_t CameraY = 0;
    // The visible tile range; Max exclusive.
    FTileWindow Visible;
    // The scene's wider window of tiles that animate.
    FTileWindow Animated;
};

FDrawContext MakeDrawContext(FLevelState& State, FLevelFrame& Frame, FRenderer& Renderer,
                             const FResourceArchive& Archive);

// The integer part of (double) Value + 0.5.
int64_t RoundHalfUp(float Value);
// The row and layer of an item: shadows 1, in-ground 3, Z-shadows raised 64
// rows on layer 1, all others 0.
uint64_t MakeDepthKey(int64_t Y, bool bShadow, bool bInGround, bool bZShadow);
// 0x010101 * trunc(clamp(Level, 0, 1) * 255).
uint32_t GreyColour(float Level);
