#pragma once

#include <cstdint>

// The colour of bitmap-font text: Multiply scales the font's colour and Add
// is added to it (RGB, one byte per channel). Alpha is 255 in every use and
// is not read by the text drawing. White text is {255, 0xFFFFFF, 0}.
struct FTextColour
{
    uint32_t Alpha = 255;
    uint32_t Multiply = 0xFFFFFF;
    uint32_t Add = 0;
};
