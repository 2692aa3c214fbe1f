#pragma once

// The darken malus: everything but a window around the player's craft is
// black, the window's edge softened by a vignette drawn as four mirrored
// quadrants.

#include "Render/RenderTypes.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <optional>

class FRenderer;
class FResourceArchive;

struct FDarkness
{
    std::optional<FSpriteSheet> PixelSheet;
    std::optional<FGafSprites> Zone;
    std::optional<FSpriteSheet> ZoneSheet;
};

struct FDarknessContext
{
    FDarkness& Darkness;
    FRenderer& Renderer;
    const FResourceArchive& Archive;
    int32_t ViewWidth = 640;
};

void DrawDarkness(FDarknessContext& Context, float X, float Y, int32_t CameraX, int32_t CameraY);
void ReleaseDarkness(FDarkness& Darkness, FRenderer& Renderer);
