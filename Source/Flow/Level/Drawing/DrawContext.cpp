/*
 * Works out, once per frame, the floored camera and the tile windows that the level's drawing
 * reads. It also packs an item's row and layer into a sort key and builds grey colours. The shifts
 * assume tiles 64 pixels wide and 32 high, and a view 480 pixels tall.
 */
#include "Flow/Level/Drawing/DrawContext.h"

#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"

#include <algorithm>
#include <cmath>

FDrawContext MakeDrawContext(FLevelState& State, FLevelFrame& Frame, FRenderer& Renderer,
                             const FResourceArchive& Archive)
{
    FDrawContext Context{State, Frame, Renderer, Archive};
    // Flooring rather than truncating keeps positions consistent when the camera is negative.
    Context.CameraX = static_cast<int32_t>(std::floor(State.CameraX));
    Context.CameraY = static_cast<int32_t>(std::floor(State.CameraY));
    const int32_t Width = static_cast<int32_t>(State.ViewWidth);
    // Example: CameraX 100 with Width 640 gives MinX 1 and MaxX min(MapColumns, (739 >> 6) + 1) =
    // 12.
    Context.Visible.MinX = Context.CameraX >> 6;
    Context.Visible.MinY = Context.CameraY >> 5;
    Context.Visible.MaxX = std::min<int32_t>(int32_t(State.Level.MapColumns), ((Context.CameraX + Width - 1) >> 6) + 1);
    Context.Visible.MaxY = std::min<int32_t>(int32_t(State.Level.MapRows), ((Context.CameraY + 479) >> 5) + 1);
    Context.Animated = GetVisibleTileWindow(Context.CameraX, Context.CameraY, Width, State.Level);
    return Context;
}

int64_t RoundHalfUp(float Value)
{
    return static_cast<int64_t>(static_cast<double>(Value) + 0.5);
}

uint64_t MakeDepthKey(int64_t Y, bool bShadow, bool bInGround, bool bZShadow)
{
    // The layer sits in the two low bits, so keys order first by row and then by layer. Negative
    // rows count as row 0. Example: Y 100 for a shadow gives (100 << 2) | 1 = 401.
    const auto Key = [](int64_t Row, uint64_t Layer)
    { return (static_cast<uint64_t>(std::max<int64_t>(Row, 0)) << 2) | Layer; };
    if (bShadow)
    {
        return Key(Y, 1);
    }
    if (bInGround)
    {
        return Key(Y, 3);
    }
    if (bZShadow)
    {
        return Key(std::max<int64_t>(Y - 64, 0), 1);
    }
    return Key(Y, 0);
}

uint32_t GreyColour(float Level)
{
    // Example: Level 0.5 truncates 127.5 to 127, giving 0x7F7F7F.
    return 0x010101u * static_cast<uint32_t>(std::clamp(Level, 0.0f, 1.0f) * 255.0f);
}
