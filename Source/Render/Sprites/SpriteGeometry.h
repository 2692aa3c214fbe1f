#pragma once

#include "Render/RenderTypes.h"

#include <optional>

// Where and how one sprite lands on the logical screen.
struct FSpritePlacement
{
    float X = 0;
    float Y = 0;
    bool bFlipX = false;
    bool bFlipY = false;
    float ScaleX = 1;
    float ScaleY = 1;
    uint32_t ShownWidth = 0xFFFFFFFF;
    // Degrees, clockwise on screen; the centre is in logical units.
    float Rotation = 0;
    float CentreX = 0;
    float CentreY = 0;
};

struct FSpriteQuad
{
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
    // Texture coordinates at the quad's top-left (0, 1) and bottom-right (2, 3).
    float Uv[4] = {};
    // Rotation centre with the draw offset applied.
    float CentreX = 0;
    float CentreY = 0;
};

// The quad of a frame drawn with the given placement and draw offset, or
// none when nothing of it can reach the logical screen LogicalWidth x 480.
std::optional<FSpriteQuad> PlaceSprite(const FSpriteFrame& Frame, const FSpritePlacement& Placement, float OffsetX,
                                       float OffsetY, float LogicalWidth);
