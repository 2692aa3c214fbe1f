#pragma once

// A small built-in pixel font: printable ASCII in cells 7 pixels high and
// up to 5 wide, so that menus, the panel and pictures show real letters.

#include <array>
#include <cstdint>

namespace DemoGame
{
inline constexpr int32_t PixelFontHeight = 7;

struct FPixelGlyph
{
    // Bit 7 is the leftmost pixel of a row.
    std::array<uint8_t, PixelFontHeight> Rows{};
    // Columns in use; a space is 3 wide.
    int32_t Width = 0;
};

// The glyph of a character; characters outside printable ASCII get a box.
const FPixelGlyph& PixelGlyph(uint8_t Character);
} // namespace DemoGame
