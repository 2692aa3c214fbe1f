#include "FrontEnd/Text/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Glyph bitmaps of distinct widths: '5' 5 wide, '0' 6, '%' 7, 'A' 4, and a
// glyph ('B') whose bitmap is past the list.
constexpr uint32_t Five = 1, Zero = 2, Percent = 3, Letter = 4, Accent = 5, Missing = 99;

std::vector<FBitmap> GlyphBitmaps()
{
    std::vector<FBitmap> Bitmaps;
    for (uint32_t Width : {5u, 6u, 7u, 4u, 3u})
    {
        FBitmap Bitmap;
        Bitmap.Width = Width;
        Bitmap.Height = 8;
        Bitmap.X = 1;
        Bitmap.Y = -8;
        Bitmap.Pixels.assign(Width * 8, 0x7FFF);
        Bitmaps.push_back(Bitmap);
    }
    return Bitmaps;
}

FGafFont TestFont(bool bProportional)
{
    FGafFont Font;
    Font.Flags = bProportional ? 1 : 0;
    Font.LineGap = 2;
    Font.CharSpacing = 1;
    Font.Advance = 6;
    Font.LineHeight = 10;
    Font.Glyphs.resize(200);
    Font.Glyphs['5' - 1] = {Five, 0, 0, 0, 0, 0};
    Font.Glyphs['0' - 1] = {Zero, 0, -1, 0, 0, 0};
    Font.Glyphs['%' - 1] = {Percent, 0, 0, 0, 0, 0};
    // An accented letter: the accent is drawn over the base glyph.
    Font.Glyphs['A' - 1] = {Letter, 1, 0, Accent, 2, -9};
    Font.Glyphs['B' - 1] = {Missing, 0, 0, 0, 0, 0};
    return Font;
}

struct FLayoutCase
{
    const char* Name;
    bool bProportional;
    std::string Text;
    int32_t StartX;
    std::optional<int32_t> WrapX;
    std::vector<FGlyphPlacement> Expected;
    int32_t ExpectedEndX;
};

TEST(TextLayout, PlacesGlyphsByWidthsStopsAndWraps)
{
    const std::vector<uint32_t> Widths = CollectBitmapWidths(GlyphBitmaps());
    const std::vector<FLayoutCase> Cases{
        // The tilde shows the per-cent sign; a space advances by the space width.
        {"tilde", true, "50 ~", 10, {}, {{Five, 10, 50}, {Zero, 16, 49}, {Percent, 29, 50}}, 37},
        // A control character ends the text; the end x is the pen before it.
        {"control", true, "55\a55", 0, {}, {{Five, 0, 50}, {Five, 6, 50}}, 12},
        // Tab stops are multiples of 8 space widths from x 0, not from the start.
        {"tab from 0", true, "\t5", 0, {}, {{Five, 48, 50}}, 54},
        {"tab on a stop", true, "\t", 48, {}, {}, 96},
        {"tab from 10", true, "\t5", 10, {}, {{Five, 48, 50}}, 54},
        // A newline goes back to the start x, down a line height and the gap.
        {"newline", true, "5\r\n5", 3, {}, {{Five, 3, 50}, {Five, 3, 62}}, 9},
        // The accent is placed from the same pen as its letter.
        {"overlay", true, "A5", 0, {}, {{Letter, 1, 50}, {Accent, 2, 41}, {Five, 5, 50}}, 11},
        // A glyph whose bitmap is past the widths has width 0: it advances by the
        // space width.
        {"bitmap past widths", true, "B5", 0, {}, {{Missing, 0, 50}, {Five, 6, 50}}, 12},
        // A fixed-cell font advances every character by the space width and goes
        // down by the line height alone.
        {"fixed cell", false, "5%0\n5", 0, {}, {{Five, 0, 50}, {Percent, 6, 50}, {Zero, 12, 49}, {Five, 0, 60}}, 6},
        // A word longer than the line stays whole; the next word wraps.
        {"long word",
         true,
         "5555 55",
         0,
         12,
         {{Five, 0, 50}, {Five, 6, 50}, {Five, 12, 50}, {Five, 18, 50}, {Five, 0, 62}, {Five, 6, 62}},
         12},
        // The second word's last pixel column is 12 + 5 - 1 = 16: it fits a wrap
        // x of 16 and wraps at 15.
        {"fits", true, "5 5", 0, 16, {{Five, 0, 50}, {Five, 12, 50}}, 18},
        {"just past", true, "5 5", 0, 15, {{Five, 0, 50}, {Five, 0, 62}}, 6},
    };
    for (const FLayoutCase& Case : Cases)
    {
        int32_t EndX = -1;
        const auto Placed =
            LayoutGlyphs(TestFont(Case.bProportional), Case.Text, Case.StartX, 50, Widths, Case.WrapX, &EndX);
        ASSERT_EQ(Placed.size(), Case.Expected.size()) << Case.Name;
        for (size_t Index = 0; Index < Placed.size(); ++Index)
        {
            EXPECT_EQ(Placed[Index].Bitmap, Case.Expected[Index].Bitmap) << Case.Name << " #" << Index;
            EXPECT_EQ(Placed[Index].X, Case.Expected[Index].X) << Case.Name << " #" << Index;
            EXPECT_EQ(Placed[Index].Y, Case.Expected[Index].Y) << Case.Name << " #" << Index;
        }
        EXPECT_EQ(EndX, Case.ExpectedEndX) << Case.Name;
    }
}

TEST(TextLayout, TabWithoutSpaceWidthDoesNothing)
{
    FGafFont Font = TestFont(true);
    Font.Advance = 0;
    int32_t EndX = -1;
    EXPECT_TRUE(LayoutGlyphs(Font, "\t\t", 7, 0, {}, {}, &EndX).empty());
    EXPECT_EQ(EndX, 7);
}

TEST(TextLayout, CommandsCarryColoursAlphaAndHotSpot)
{
    const std::vector<FBitmap> Bitmaps = GlyphBitmaps();
    const std::vector<uint32_t> Widths = CollectBitmapWidths(Bitmaps);
    FGafFont Font = TestFont(true);
    Font.Diffuse = 0x804020;
    Font.Specular = 0x10F0F0;
    struct FAlphaCase
    {
        uint32_t DrawMode;
        float Alpha;
    };
    for (const FAlphaCase& Case : {FAlphaCase{1, 1.0f}, FAlphaCase{4, 128.0f / 255}, FAlphaCase{5, 128.0f / 255},
                                   FAlphaCase{6, 1.0f}, FAlphaCase{0, 1.0f}})
    {
        Font.DrawMode = Case.DrawMode;
        std::vector<FDrawCommand> Commands;
        int32_t EndX = 0;
        // 'B' indexes a bitmap the list does not have: it adds no command.
        AppendTextCommands(Commands, 7, Font, Bitmaps, Widths, 20, 30, "5B", {255, 0xFF8000, 0x002020}, {}, &EndX);
        ASSERT_EQ(Commands.size(), 1u) << Case.DrawMode;
        const FDrawCommand& Command = Commands[0];
        EXPECT_EQ(Command.Source, 7);
        EXPECT_EQ(Command.Frame.Bitmap, Five);
        EXPECT_EQ(Command.Frame.OffsetX, -1);
        EXPECT_EQ(Command.Frame.OffsetY, 8);
        EXPECT_EQ(Command.Frame.DrawFlags, Case.DrawMode);
        EXPECT_EQ(Command.X, 20.0f);
        EXPECT_EQ(Command.Y, 30.0f);
        EXPECT_EQ(Command.ShownWidth, 0xFFFFFFFFu);
        // Multiply 0xFF keeps a channel, 0x80 halves it, 0 clears it; the added
        // colour saturates at 255.
        EXPECT_EQ(Command.Diffuse, 0x802000u);
        EXPECT_EQ(Command.Specular, 0x10FFFFu);
        EXPECT_FLOAT_EQ(Command.Alpha, Case.Alpha) << Case.DrawMode;
        EXPECT_EQ(EndX, 32);
    }
}

TEST(TextLayout, SurvivesAnyBytes)
{
    const std::vector<uint32_t> Widths = CollectBitmapWidths(GlyphBitmaps());
    std::string Text;
    for (int Byte = 32; Byte < 256; ++Byte)
    {
        Text.push_back(static_cast<char>(Byte));
    }
    FGafFont Short = TestFont(true);
    Short.Glyphs.resize(40);
    int32_t EndX = 0;
    const auto Placed = LayoutGlyphs(Short, Text, 0, 0, Widths, 100, &EndX);
    // Within the short glyph list only '%' has a glyph, and '~' draws it.
    EXPECT_EQ(Placed.size(), 2u);
    EXPECT_TRUE(LayoutGlyphs(FGafFont{}, Text, 0, 0, {}).empty());
}
} // namespace

namespace
{
TEST(TextLayout, ExtremeFontMetricsStayDefined)
{
    // Metrics read from a game file may be anything; the pen wraps around
    // rather than overflowing, and every glyph is still placed.
    FGafFont Font = TestFont(true);
    Font.Advance = INT32_MAX;
    Font.CharSpacing = INT32_MAX;
    Font.LineHeight = INT32_MIN;
    Font.LineGap = INT32_MIN;
    const std::vector<uint32_t> Widths{0xFFFFFFFF, 6, 7, 4, 3};
    int32_t EndX = 0;
    const auto Placed = LayoutGlyphs(Font, "55 \t5\n0 0 5", INT32_MAX, INT32_MAX, Widths, INT32_MIN, &EndX);
    EXPECT_EQ(Placed.size(), 6u);
}
} // namespace
