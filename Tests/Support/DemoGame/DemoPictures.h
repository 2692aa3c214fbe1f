#pragma once

// Full pictures (TGA) of the demo folder: the story and the-end pictures
// and the slides, drawn with the canvas and stored run-length packed.

#include "Support/DemoGame/DemoPainter.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace DemoGame
{
// A 24-bit run-length TGA of the canvas; see-through pixels come out black.
std::vector<uint8_t> CanvasToTga(const FCanvas& Canvas);

// A framed title picture: a sky gradient, a ground band with a few shapes,
// a caption in the pixel font, and a hue that tells pictures apart.
FCanvas TitlePicture(uint32_t Width, uint32_t Height, std::string_view Caption, uint32_t Hue);
} // namespace DemoGame
