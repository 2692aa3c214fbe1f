#include "Support/DemoGame/DemoMenuArt.h"

#include "Support/DemoGame/DemoFonts.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/DemoGame/DemoMenuFlash.h"
#include "Support/DemoGame/DemoPainter.h"
#include "Support/GafBuilder.h"

#include <array>

#include <fmt/format.h>

namespace DemoGame
{
namespace
{
// Font 1 plain text, 2 the chosen line, 3 small notes, 4 credits lines, 5
// titles.
constexpr std::array<FFontStyle, 5> MenuFontStyles{{
    {1, 0xE0E0E0},
    {1, 0xFFD040},
    {1, 0x80C0FF},
    {1, 0xFFFFFF},
    {2, 0xFFA040},
}};

std::vector<uint8_t> MenuFontGaf()
{
    const uint32_t GlyphCount = static_cast<uint32_t>(BuildFontSet(MenuFontStyles).Bitmaps.size());
    // Only the sixth animation, the flash, is used; the ones before it show
    // a single glyph each so they are valid too.
    std::vector<FGafAnimation> Animations;
    for (uint32_t Index = 1; Index <= 5; ++Index)
    {
        Animations.push_back(Fixture::SimpleAnimation(fmt::format("glyph-{}", Index), {Index}, 10));
    }
    Animations.push_back(MenuFlashAnimation(GlyphCount + 1));
    return WriteFontGaf(MenuFontStyles, MenuFlashBitmaps(), Animations);
}
FCanvas Panel(uint32_t Width, uint32_t Height, uint32_t Rgb, std::string_view Title)
{
    FCanvas Canvas(Width, Height, Colour(Rgb));
    Canvas.FrameRect(0, 0, static_cast<int32_t>(Width), static_cast<int32_t>(Height), Colour(0xA0A0C0));
    Canvas.FrameRect(2, 2, static_cast<int32_t>(Width) - 4, static_cast<int32_t>(Height) - 4, Colour(0x505070));
    Canvas.Text(8, 8, Title, Colour(0xFFFFFF), 2);
    return Canvas;
}

// The menu background: a dark field with a grid and the game's name.
FCanvas MenuBackground()
{
    FCanvas Canvas(640, 480, Colour(0x080810));
    for (int32_t X = 0; X < 640; X += 32)
    {
        Canvas.FillRect(X, 0, 1, 480, Colour(0x101830));
    }
    for (int32_t Y = 0; Y < 480; Y += 32)
    {
        Canvas.FillRect(0, Y, 640, 1, Colour(0x101830));
    }
    Canvas.Text(24, 20, "OPENTALOX", Colour(0xFFA040), 4);
    Canvas.Text(26, 56, "demo game data", Colour(0x8090A0), 2);
    return Canvas;
}

// An arrow pointing up-left from its hot spot, in two shades that blink.
FBitmap PointerBitmap(uint32_t Rgb)
{
    FCanvas Canvas(16, 16);
    Canvas.FillTriangle({0, 0}, {14, 6}, {6, 14}, Colour(Rgb));
    Canvas.Line({6, 6}, {15, 15}, 2, Colour(Rgb));
    return Canvas.Bitmap(0, 0);
}

// menu.gaf: the pictures menu pages show at (0, 480) (1-based), the
// background (the fourth) and the pointer (the eighth).
std::vector<uint8_t> MenuGaf()
{
    Fixture::FGafBuilder Gaf;
    const auto Still = [&](std::string Name, FBitmap Bitmap)
    { Gaf.AddAnimation(Fixture::SimpleAnimation(std::move(Name), {Gaf.AddBitmap(std::move(Bitmap))}, 10)); };
    Still("logo", Panel(200, 60, 0x302010, "TALOX").Bitmap(0, 60));
    // The control page's picture, at the lower left above the version label
    // (rows 450..463), which the menus write before they draw the picture.
    Still("corner", Panel(160, 100, 0x102030, "CONTROL").Bitmap(0, 140));
    Still("options", Panel(160, 100, 0x203010, "OPTIONS").Bitmap(0, 100));
    Still("background", MenuBackground().Bitmap(0, 0));
    Still("extras", Panel(160, 100, 0x301030, "EXTRAS").Bitmap(0, 100));
    Still("players", Panel(160, 100, 0x103030, "PLAYERS").Bitmap(0, 100));
    Still("network", Panel(160, 100, 0x303010, "CO-OP").Bitmap(0, 100));
    const uint32_t Bright = Gaf.AddBitmap(PointerBitmap(0xFFFFFF));
    const uint32_t Dim = Gaf.AddBitmap(PointerBitmap(0xA0C0FF));
    Gaf.AddAnimation(Fixture::SimpleAnimation("pointer", {Bright, Bright, Dim}, 8));
    return Gaf.Build();
}

std::vector<uint8_t> PictureGaf(std::initializer_list<FBitmap> Bitmaps)
{
    Fixture::FGafBuilder Gaf;
    uint32_t Index = 0;
    for (const FBitmap& Bitmap : Bitmaps)
    {
        Gaf.AddAnimation(Fixture::SimpleAnimation(fmt::format("picture-{}", ++Index), {Gaf.AddBitmap(Bitmap)}, 10));
    }
    return Gaf.Build();
}

// The inventory page: the tile repeated over the page, which darkens the
// game picture behind it, and the page's own font. The page is the largest
// block of whole tiles that leaves at least a tile's width and height of
// margin; tiles of 40 x 130 make it x 20..620 and y 110..370, the band
// between the upper panels (down to y 44) and the lower ones (from y 370),
// so its dimming passes by every panel.
std::vector<uint8_t> InventoryGaf()
{
    constexpr std::array<FFontStyle, 1> Styles{{{1, 0xA0FFA0, 256}}};
    const uint32_t Glyphs = static_cast<uint32_t>(BuildFontSet(Styles).Bitmaps.size());
    FCanvas Tile(40, 130, Colour(0xA0A8A0));
    Tile.FrameRect(0, 0, 40, 130, Colour(0x889088));
    const std::array<FBitmap, 1> Frame{Tile.Bitmap(0, 0)};
    const std::array<FGafAnimation, 1> Animations{Fixture::SimpleAnimation("frame", {Glyphs + 1}, 10)};
    return WriteFontGaf(Styles, Frame, Animations);
}
} // namespace

void AddMenuArt(FEntrySet& Entries)
{
    Entries.Add(MenuFontGafEntry, MenuFontGaf());
    Entries.Add(MenuGafEntry, MenuGaf());
    Entries.Add(InventoryGafEntry, InventoryGaf());
    Entries.Add(PauseGafEntry, PictureGaf({Panel(200, 60, 0x202040, "PAUSE").Bitmap(0, 0)}));
    Entries.Add(CursorGafEntry, PictureGaf({PointerBitmap(0xFFFF80)}));
    // The score screen draws its background at the centre of the screen.
    Entries.Add(ScoreGafEntry, PictureGaf({Panel(640, 480, 0x100818, "HALL OF FAME").Bitmap(320, 240)}));
    Entries.Add(GameOverGafEntry, PictureGaf({Panel(320, 80, 0x400000, "GAME OVER").Bitmap(160, 40)}));
    // Animation 0 is drawn over animation 1, both centred on the screen.
    Entries.Add(FailedGafEntry, PictureGaf({Panel(240, 40, 0x600000, "FAILED").Bitmap(120, 20),
                                            FCanvas(280, 60, Colour(0x200000)).Bitmap(140, 30)}));
    // The credits draw their picture at the middle of the screen and write
    // their lines from x 380: the picture hangs left of the middle, beside
    // the rising lines.
    Entries.Add(CreditsGafEntry, PictureGaf({Panel(240, 180, 0x102040, "CREDITS").Bitmap(260, 90)}));
}
} // namespace DemoGame
