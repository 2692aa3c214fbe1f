#pragma once

#include <cstdint>
#include <vector>

// An 8-bit RGBA picture, rows top to bottom, four bytes a pixel.
struct FImageRgba
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Pixels;
};
