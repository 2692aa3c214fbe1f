/*
 * Turns a sprite frame and its placement into a screen quad with texture coordinates, or into
 * nothing when the quad cannot touch the logical screen. Sizes and pivots are scaled first, flips
 * mirror the quad about the placement point, and ShownWidth keeps only the frame's leftmost
 * texture columns.
 */
#include "Render/Sprites/SpriteGeometry.h"

#include "Render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace
{
bool IsOffScreen(const FSpriteQuad& Quad, bool bRotated, float LogicalWidth)
{
    if (!bRotated)
    {
        return Quad.Left >= LogicalWidth || Quad.Top >= LogicalHeight || Quad.Left + Quad.Width <= 0 ||
               Quad.Top + Quad.Height <= 0;
    }
    // A turned quad stays within the circle around its centre that reaches
    // its farthest corner.
    const float Radius =
        std::max(std::hypot(Quad.CentreX - Quad.Left, Quad.CentreY - Quad.Top),
                 std::hypot(Quad.CentreX - (Quad.Left + Quad.Width), Quad.CentreY - (Quad.Top + Quad.Height)));
    // A rotated quad is kept whenever its bounding circle touches the screen, even if its corners
    // miss it.
    return Quad.CentreX - Radius >= LogicalWidth || Quad.CentreY - Radius >= LogicalHeight ||
           Quad.CentreX + Radius <= 0 || Quad.CentreY + Radius <= 0;
}
} // namespace

std::optional<FSpriteQuad> PlaceSprite(const FSpriteFrame& Frame, const FSpritePlacement& Placement, float OffsetX,
                                       float OffsetY, float LogicalWidth)
{
    const uint32_t Shown = std::min(Placement.ShownWidth, Frame.Width);
    // A ShownWidth of 0 or a frame of width 0 draws nothing.
    if (Shown == 0)
    {
        return std::nullopt;
    }
    FSpriteQuad Quad;
    Quad.Width = static_cast<float>(Shown) * Placement.ScaleX;
    Quad.Height = static_cast<float>(Frame.Height) * Placement.ScaleY;
    const float PivotX = static_cast<float>(Frame.PivotX) * Placement.ScaleX;
    const float PivotY = static_cast<float>(Frame.PivotY) * Placement.ScaleY;
    // A flip mirrors the pivot as well: the quad's right edge ends PivotX left of the point
    // instead of its left edge starting PivotX right of it.
    Quad.Left = OffsetX + Placement.X + (Placement.bFlipX ? -PivotX - Quad.Width : PivotX);
    Quad.Top = OffsetY + Placement.Y + (Placement.bFlipY ? -PivotY - Quad.Height : PivotY);
    Quad.CentreX = OffsetX + Placement.CentreX;
    Quad.CentreY = OffsetY + Placement.CentreY;
    if (IsOffScreen(Quad, Placement.Rotation != 0, LogicalWidth))
    {
        return std::nullopt;
    }

    // U at the crop edge; with U0 0.1, U1 0.3 and 50 of 100 columns shown this is 0.2.
    const float ShownU = Frame.U0 + (Frame.U1 - Frame.U0) * static_cast<float>(Shown) / static_cast<float>(Frame.Width);
    // Flips swap the U or V pair so the texture mirrors along with the quad.
    Quad.Uv[0] = Placement.bFlipX ? ShownU : Frame.U0;
    Quad.Uv[1] = Placement.bFlipY ? Frame.V1 : Frame.V0;
    Quad.Uv[2] = Placement.bFlipX ? Frame.U0 : ShownU;
    Quad.Uv[3] = Placement.bFlipY ? Frame.V0 : Frame.V1;
    return Quad;
}
