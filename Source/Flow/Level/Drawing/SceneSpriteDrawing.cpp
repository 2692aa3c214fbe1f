/*
 * Draws one scene sprite, one terrain row, and the per-layer walk through the frame's draw list
 * that interleaves them. DrawSceneSprite hides, fades, scales and blends a sprite, and it also
 * draws silhouettes in a single flat colour. Terrain is drawn with the stencil in Mark mode, and
 * normal sprites that own a silhouette draw in Unmark mode outside the silhouette pass.
 * DrawSpritesUpTo keeps one cursor per layer in the frame, so repeated calls with rising limits
 * carry on where they stopped.
 */
#include "Flow/Level/Drawing/SceneSpriteDrawing.h"

#include "Flow/Level/Drawing/DrawContext.h"
#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "Render/DrawCommand.h"
#include "Render/Renderer.h"

#include <cmath>

namespace
{
uint32_t SilhouetteOf(const FDrawContext& Context, uint64_t PlacedIndex)
{
    const std::vector<uint32_t>& Colours = Context.Frame.Silhouettes;
    // A colour of 0 means no silhouette, and it is also the answer for an index beyond the list.
    return PlacedIndex < Colours.size() ? Colours[PlacedIndex] : 0;
}

bool IsHidden(const FDrawContext& Context, const FSceneSprite& Sprite)
{
    // Bitmap 0 means the frame has no picture. Shadows are hidden when the shadow setting is off.
    if (Sprite.Frame.Bitmap == 0 || (Sprite.bShadow && !Context.State.Settings.bShadow))
    {
        return true;
    }
    const std::vector<FPlacedObject>& Placed = Context.State.Level.PlacedObjects;
    if (Sprite.PlacedIndex >= Placed.size())
    {
        // Items with no placed object in range are never hidden by the rules below.
        return false;
    }
    const FPlacedObject& Object = Placed[Sprite.PlacedIndex];
    const std::vector<bool>& Taken = Context.Frame.Taken;
    // Hidden when removed, when taken this frame, or when it is a detail object while low details
    // is on.
    return Object.bRemoved || (Sprite.PlacedIndex < Taken.size() && Taken[Sprite.PlacedIndex]) ||
           (Object.bDetail && Context.State.Settings.bLowDetails);
}

float ScaledOffset(int32_t Offset, float Scale)
{
    // Only scaled offsets are truncated, so unscaled offsets stay exact. Example: offset -7 at
    // scale 1.5 gives trunc(-10.5) = -10.
    return Scale != 1.0f ? std::trunc(float(Offset) * Scale) : float(Offset);
}

// A frame may carry its own size in percent for an axis (its event flags
// hold the axis bits) or a colour of its own (event flag 4), in its event
// value.
constexpr uint32_t FrameScaleX = 0x140;
constexpr uint32_t FrameScaleY = 0x180;
constexpr uint32_t FrameColour = 0x4;

float FrameScale(const FGafFrame& Frame, float Scale, uint32_t Axis)
{
    // Both bits of the axis mask must be set. Example: EventValue 150 at Scale 2 gives 3.
    return (Frame.EventFlags & Axis) == Axis ? float(Frame.EventValue) * Scale * 0.01f : Scale;
}

uint32_t FrameDiffuse(const FGafFrame& Frame, uint32_t Diffuse)
{
    // The low 24 bits of the event value are multiplied into the sprite's diffuse.
    return (Frame.EventFlags & FrameColour) != 0 ? MultiplyColor(Frame.EventValue & 0xFFFFFF, Diffuse) : Diffuse;
}
} // namespace

bool HasSilhouette(const FDrawContext& Context, const FSceneSprite& Sprite)
{
    return !Sprite.bShadow && Sprite.Mode == EDrawMode::Normal && SilhouetteOf(Context, Sprite.PlacedIndex) != 0;
}

void DrawSceneSprite(FDrawContext& Context, const FSceneSprite& Sprite, uint32_t SilhouetteColour)
{
    // A sheet index past the scene's sheets is skipped rather than read.
    if (IsHidden(Context, Sprite) || Sprite.GafIndex >= Context.State.Scene.Sheets.size())
    {
        return;
    }
    const FLevelPlayer& Local = Context.State.Local();
    const bool bLocal = Local.PlacedIndex && Sprite.PlacedIndex == *Local.PlacedIndex;
    float X = Sprite.X;
    float Y = Sprite.Y;
    if (bLocal && Local.Motion)
    {
        // Adds back the craft's sub-pixel part so its sprite follows the exact position. Example:
        // position 10.3 adds 0.3, and 10.7 adds -0.3.
        X += Local.Motion->Position.X - std::round(Local.Motion->Position.X);
        Y += Local.Motion->Position.Y - std::round(Local.Motion->Position.Y);
    }
    const std::vector<int32_t>& Fades = Context.State.FadeValues;
    // 49 means fully shown. The local craft always uses it, and other objects use it when they
    // have no fade value.
    const int32_t Fade = bLocal ? 49 : (Sprite.PlacedIndex < Fades.size() ? Fades[Sprite.PlacedIndex] : 49);
    const bool bLocalFading = bLocal && Context.Frame.LocalFade <= 48;
    const bool bOverlay = Sprite.bShadow || Sprite.Mode != EDrawMode::Normal;
    // Fade 0 hides the item entirely. While its object is fading (48 or less), shadows and
    // overlays are also dropped.
    if (Fade == 0 || ((bLocalFading || Fade <= 48) && bOverlay))
    {
        return;
    }
    const float ScaleX = FrameScale(Sprite.Frame, Sprite.Scale, FrameScaleX);
    const float ScaleY = FrameScale(Sprite.Frame, Sprite.Scale, FrameScaleY);
    const float Left = X - float(Context.CameraX) + ScaledOffset(Sprite.Frame.OffsetX, ScaleX);
    const float Top = Y - float(Context.CameraY) + ScaledOffset(Sprite.Frame.OffsetY, ScaleY);
    const FSpriteSheet& Sheet = Context.State.Scene.Sheets[Sprite.GafIndex];
    const uint64_t Frame = Sprite.Frame.Bitmap - 1;
    const float CentreX = X - float(Context.CameraX);
    const float CentreY = Y - float(Context.CameraY);
    FRenderer& Renderer = Context.Renderer;
    // The silhouette pass draws the same frame alpha-blended at full alpha, with the silhouette
    // colour as the diffuse, and skips fades and stencil.
    if (SilhouetteColour != 0)
    {
        Renderer.DrawSprite(Sheet, Frame, Left, Top, Sprite.Frame.bMirrorX, Sprite.Frame.bMirrorY,
                            EDrawMode::AlphaBlend, ScaleX, ScaleY, 0xFFFFFFFF, SilhouetteColour, 0, 1.0f,
                            Sprite.Rotation, CentreX, CentreY);
        return;
    }
    const bool bUnmark = !bOverlay && SilhouetteOf(Context, Sprite.PlacedIndex) != 0 && !Context.Frame.bSilhouettePass;
    EDrawMode Mode = Sprite.Mode;
    float Alpha = Sprite.Alpha;
    if (bLocalFading)
    {
        Mode = EDrawMode::AlphaBlend;
        // Example: LocalFade 20 gives alpha 0.4, and LocalFade 10 is held at 0.25.
        Alpha = std::max(float(Context.Frame.LocalFade) * 0.02f, 0.25f);
    }
    else if (Fade > 48)
    {
        // A fully shown sprite keeps its own mode unless its alpha is below 1.
        Mode = Alpha < 1.0f ? EDrawMode::AlphaBlend : Sprite.Mode;
    }
    else
    {
        Mode = EDrawMode::AlphaBlend;
        // Example: Fade 25 gives alpha 0.5.
        Alpha = float(Fade) * 0.02f;
    }
    // The stencil is set back to Off afterwards so later draws are unaffected.
    if (bUnmark)
    {
        Renderer.SetStencilMode(EStencilMode::Unmark);
    }
    Renderer.DrawSprite(Sheet, Frame, Left, Top, Sprite.Frame.bMirrorX, Sprite.Frame.bMirrorY, Mode, ScaleX, ScaleY,
                        0xFFFFFFFF, FrameDiffuse(Sprite.Frame, Sprite.Diffuse), Sprite.Specular, Alpha, Sprite.Rotation,
                        CentreX, CentreY);
    if (bUnmark)
    {
        Renderer.SetStencilMode(EStencilMode::Off);
    }
}

void DrawTerrainRow(FDrawContext& Context, int32_t Row, std::optional<int32_t> Depth)
{
    const FTileWindow& Visible = Context.Visible;
    // Rows outside the visible window are skipped before any stencil change.
    if (Row < Visible.MinY || Row >= Visible.MaxY)
    {
        return;
    }
    const FLevel& Level = Context.State.Level;
    const FSpriteSheet& Sheet = Context.Frame.Sheets.Terrain;
    const uint64_t Columns = Level.MapColumns;
    const uint64_t LayerSize = Columns * Level.MapRows;
    FRenderer& Renderer = Context.Renderer;
    Renderer.SetStencilMode(EStencilMode::Mark);
    // Giving a depth starts at layer 2, so the lower layers are drawn only by calls without one.
    for (uint32_t Layer = Depth ? 2 : 0; Layer < Level.MapLayers; ++Layer)
    {
        for (int32_t Column = Visible.MinX; Column < Visible.MaxX; ++Column)
        {
            // Cells are stored layer by layer, then row by row. Example: 100 columns and 50 rows
            // put layer 1, row 3, column 7 at 5000 + 300 + 7 = 5307.
            const uint64_t Cell = LayerSize * Layer + uint64_t(Row) * Columns + uint64_t(Column);
            const uint32_t Tile = Cell < Level.MapCells.size() ? Level.MapCells[Cell] : 0;
            // Tile numbers start at 1, with 0 meaning empty. They index both the sheet's frames
            // and BlockDepths as Tile - 1.
            if (Tile == 0 || Tile > Sheet.Frames.size())
            {
                continue;
            }
            if (Depth && (Tile > Level.BlockDepths.size() || Level.BlockDepths[Tile - 1] != *Depth))
            {
                continue;
            }
            Renderer.DrawSprite(Sheet, Tile - 1, float(Column * 64 - Context.CameraX),
                                float(Row * 32 - Context.CameraY));
        }
    }
    Renderer.SetStencilMode(EStencilMode::Off);
}

void DrawSpritesUpTo(FDrawContext& Context, uint64_t Limit, uint64_t Layer)
{
    const std::vector<FSceneSprite>& List = Context.Frame.DrawList;
    // The cursor lives in the frame, so it keeps its position between calls.
    size_t& Cursor = Context.Frame.Cursors[Layer];
    for (; Cursor < List.size(); ++Cursor)
    {
        const FSceneSprite& Item = List[Cursor];
        // Items of other layers are passed over here, and their own cursors reach them on their
        // own calls.
        if ((Item.DepthKey & 3) != Layer)
        {
            continue;
        }
        // Stops at the first item of this layer at or above the limit and leaves the cursor on it.
        // This relies on the list being in ascending key order.
        if (Item.DepthKey >= Limit)
        {
            return;
        }
        DrawSceneSprite(Context, Item, 0);
    }
}
