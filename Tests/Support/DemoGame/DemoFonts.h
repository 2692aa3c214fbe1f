#pragma once

// Bitmap fonts made from the built-in pixel font: glyph pictures for each
// size asked for, and GAF font records over them.

#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace DemoGame
{
struct FFontStyle
{
    // Font pixels per pixel-font pixel.
    int32_t Scale = 1;
    // The font's own colour; glyphs are drawn white.
    uint32_t Rgb = 0xFFFFFF;
    // Glyph entries: 255 cover character codes 1..255; the inventory's font
    // holds a 256th, as the game's own fonts do.
    uint32_t GlyphEntries = 255;
};

struct FFontSet
{
    // Glyph pictures, one run per distinct scale.
    std::vector<FBitmap> Bitmaps;
    std::vector<FGafFont> Fonts;
};

// Fonts of the styles' glyph entries (character codes 1..255); printable ASCII has
// pictures, everything else draws as a space.
FFontSet BuildFontSet(std::span<const FFontStyle> Styles);

// A whole font GAF: the glyph pictures, then ExtraBitmaps, then Animations
// (whose frames may index either), then the fonts, when there are any.
std::vector<uint8_t> WriteFontGaf(std::span<const FFontStyle> Styles, std::span<const FBitmap> ExtraBitmaps = {},
                                  std::span<const FGafAnimation> Animations = {});
} // namespace DemoGame
