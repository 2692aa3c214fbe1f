#pragma once

// Bitmap-font text: a text laid out glyph by glyph with an FGafFont, and the
// placed glyphs turned into draw commands. Every text of the front end goes
// through these two.

#include "Game/Messages/TextColour.h"
#include "Render/DrawCommand.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct FGlyphPlacement
{
    // 1-based glyph bitmap; never 0.
    uint32_t Bitmap = 0;
    // Where the bitmap's hot spot goes.
    int32_t X = 0;
    int32_t Y = 0;
};

// The Width of each bitmap, in order.
std::vector<uint32_t> CollectBitmapWidths(std::span<const FBitmap> Bitmaps);

// Y is the line the glyphs stand on. A control character other than newline,
// carriage return and tab ends the text. With a wrap x, a word that would
// reach past it starts a new line (a word that starts a line is never
// broken). EndX, when given, receives the pen x after the last character.
std::vector<FGlyphPlacement> LayoutGlyphs(const FGafFont& Font, std::string_view Text, int32_t X, int32_t Y,
                                          std::span<const uint32_t> Widths, std::optional<int32_t> WrapX = std::nullopt,
                                          int32_t* EndX = nullptr);

// Lays the text out and appends one command per placed bitmap that exists.
void AppendTextCommands(std::vector<FDrawCommand>& Commands, uint8_t Source, const FGafFont& Font,
                        std::span<const FBitmap> Bitmaps, std::span<const uint32_t> Widths, int32_t X, int32_t Y,
                        std::string_view Text, const FTextColour& Colour, std::optional<int32_t> WrapX = std::nullopt,
                        int32_t* EndX = nullptr);

// A font's own colour scaled by the text's multiply colour, per channel.
uint32_t TextDiffuse(const FGafFont& Font, const FTextColour& Colour);
// A font's additive colour plus the text's, per channel, at most 255.
uint32_t TextSpecular(const FGafFont& Font, const FTextColour& Colour);
