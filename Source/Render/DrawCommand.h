#pragma once

// Queued sprite draws of the menus, the panel, the messages and text layout.

#include "Render/RenderTypes.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>

class FRenderer;

struct FDrawCommand
{
    // Which of the caller's sheets to draw from; each caller maps the values.
    uint8_t Source = 0;
    FGafFrame Frame;
    float X = 0;
    float Y = 0;
    // Pixels of the frame's width to show from the left.
    uint32_t ShownWidth = 0xFFFFFFFF;
    uint32_t Diffuse = 0xFFFFFF;
    uint32_t Specular = 0;
    // Below 1 the command is drawn alpha-blended.
    float Alpha = 1;
    float ScaleX = 1;
    float ScaleY = 1;
};

// Bits 1-7 of a GAF frame's draw flags: 6 additive, 8 inverse source,
// anything else normal.
EDrawMode DrawModeFromFlags(const FGafFrame& Frame);

// Per channel a - ((256 - b) * a >> 8): b = 255 keeps a, b = 0 gives 0.
uint32_t MultiplyColor(uint32_t A, uint32_t B);

void SubmitDrawCommand(FRenderer& Renderer, const FSpriteSheet& Sheet, const FDrawCommand& Command);
