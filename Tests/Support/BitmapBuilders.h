#pragma once

#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace Fixture
{
// The RGB555 value nearest below the 8-bit colour 0xRRGGBB.
uint16_t Rgb555(uint32_t Rgb);

// A bitmap of one colour.
FBitmap SolidBitmap(uint32_t Width, uint32_t Height, uint16_t Value, int32_t HotX = 0, int32_t HotY = 0);

// A bitmap from rows of characters, each character one pixel; Values maps
// a character to the value at its position in Keys.
FBitmap BitmapFromRows(std::initializer_list<std::string_view> Rows, std::string_view Keys,
                       std::initializer_list<uint16_t> Values, uint16_t KeyColour = 0xFFFF);
} // namespace Fixture
