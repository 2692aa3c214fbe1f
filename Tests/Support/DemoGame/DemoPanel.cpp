#include "Support/DemoGame/DemoPanel.h"

#include "Support/DemoGame/DemoFonts.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/DemoGame/DemoPainter.h"
#include "Support/GafBuilder.h"

#include <fmt/format.h>

#include <array>
#include <functional>
#include <map>

namespace DemoGame
{
namespace
{
// Money and ammunition, the speed readout, the small counters.
constexpr std::array<FFontStyle, 3> PanelFontStyles{{{1, 0xC0FF60}, {1, 0x60E0FF}, {1, 0x80FF80}}};
// Font 3 writes the briefing page, font 4 the text screens.
constexpr std::array<FFontStyle, 6> BonusFontStyles{
    {{1, 0xFFFFFF}, {2, 0xFFD040}, {2, 0xE0E0E0}, {2, 0xFFFFFF}, {1, 0xFF8080}, {1, 0x80FF80}}};

constexpr uint16_t Frame = 0x4210;

// A picture whose hot spot is at (AnchorX, AnchorY) of the canvas, so that
// right-hand pictures hang from x = W - 1 and lower ones from y = 479.
FBitmap Anchored(const FCanvas& Canvas, int32_t AnchorX, int32_t AnchorY)
{
    return Canvas.Bitmap(AnchorX, AnchorY);
}

// A picture whose upper left corner lands on the screen point (Left, Top)
// when the panel draws it at the screen point (AtX, AtY): the right-hand
// pictures are drawn at x = W - 1 and the lower ones at y = 479, so the
// same art sits right on every view width.
FBitmap Placed(const FCanvas& Canvas, int32_t Left, int32_t Top, int32_t AtX, int32_t AtY)
{
    return Canvas.Bitmap(AtX - Left, AtY - Top);
}

// Right-hand and lower positions are written as the panel anchors them:
// x relative to the view width W (-120 is W - 120), so Right is W - 1,
// where the panel draws its right-hand pictures, and Bottom is the row
// it draws the lower ones at.
//
// Where the game writes the readouts (the text's x and its base line; the
// pixel font stands 7 pixels above the base line, 6 pixels a character):
// money (36, 30), ammunition (W - 108, 9), speed (105, 475), coordinates
// (W - 108, 409) and (W - 73, 409), kills 419, enemies 429, clock 439.
// The labels and lamps keep clear of those rows and columns.
constexpr int32_t Right = -1;
constexpr int32_t Bottom = 479;

FCanvas Box(uint32_t Width, uint32_t Height, uint32_t Rgb)
{
    FCanvas Canvas(Width, Height, Colour(Rgb));
    Canvas.FrameRect(0, 0, static_cast<int32_t>(Width), static_cast<int32_t>(Height), Colour(0xC0C0C0));
    return Canvas;
}

FCanvas Lamp(uint32_t Rgb, bool bLit, std::string_view Label, uint32_t Width = 18, uint32_t Height = 10)
{
    FCanvas Canvas(Width, Height, Colour(bLit ? Rgb : (Rgb >> 2) & 0x3F3F3F));
    Canvas.FrameRect(0, 0, static_cast<int32_t>(Width), static_cast<int32_t>(Height), Colour(0x808080));
    Canvas.Text(2, (static_cast<int32_t>(Height) - 7) / 2, Label, Colour(0x000000));
    return Canvas;
}

// A lamp's two frames, lit first, at the screen corner (Left, Top).
std::vector<FBitmap> LampFrames(uint32_t Rgb, std::string_view Label, int32_t Left, int32_t Top, int32_t AtX,
                                int32_t AtY, bool bLitFirst = true)
{
    return {Placed(Lamp(Rgb, bLitFirst, Label), Left, Top, AtX, AtY),
            Placed(Lamp(Rgb, !bLitFirst, Label), Left, Top, AtX, AtY)};
}

// The animations of one panel file: slot j is animation j; Draw returns
// the frames of slot j, or none for a slot the file leaves empty.
using FSlotPainter = std::function<std::vector<FBitmap>(uint32_t Slot)>;

std::vector<uint8_t> PanelFile(const FSlotPainter& Draw, std::span<const FFontStyle> Fonts)
{
    std::vector<FBitmap> Bitmaps;
    std::vector<FGafAnimation> Animations;
    const uint32_t Glyphs = static_cast<uint32_t>(BuildFontSet(Fonts).Bitmaps.size());
    for (uint32_t Slot = 0; Slot < 26; ++Slot)
    {
        FGafAnimation Animation = Fixture::SimpleAnimation(fmt::format("slot-{}", Slot), {1}, 12);
        Animation.Frames.clear();
        for (FBitmap& Bitmap : Draw(Slot))
        {
            Bitmaps.push_back(std::move(Bitmap));
            FGafFrame Step;
            Step.Bitmap = Glyphs + static_cast<uint32_t>(Bitmaps.size());
            Step.Duration = 12;
            Animation.Frames.push_back(Step);
        }
        Animations.push_back(std::move(Animation));
    }
    return WriteFontGaf(Fonts, Bitmaps, Animations);
}

// The gauges' frame, drawn at (W / 2, 0): the shield bar runs at y 5..9 and
// the energy bar at 14..18, each with its letter to the left.
FCanvas GaugeFrame(uint32_t Rgb)
{
    FCanvas Canvas = Box(200, 24, Rgb);
    Canvas.Text(3, 4, "S", Colour(0x3090FF));
    Canvas.Text(3, 13, "E", Colour(0x30FF60));
    return Canvas;
}

// Upper right, x W - 120 .. W - 1: the ammunition digits (W - 108 .. W - 61,
// rows 2..8) with their label after them; below them the out-of-ammo lamp,
// and the low and high speed lamps one above the other at the right edge.
FCanvas AmmoBox()
{
    FCanvas Canvas = Box(120, 44, 0x182818);
    Canvas.Text(68, 2, "AMMO", Colour(0xFFFFFF));
    Canvas.Text(44, 24, "SPEED", Colour(0xA0A0A0));
    return Canvas;
}

// Lower left, x 0..139 and y 370..479: the radar's field round the player's
// dot at (72, 421) (the dots reach 30 pixels each way), its label to the
// left, and the speed label before the speed digits (x 105, rows 468..474).
FCanvas RadarBack()
{
    FCanvas Canvas = Box(140, 110, 0x101810);
    Canvas.FillRect(38, 17, 69, 69, Colour(0x002000));
    return Canvas;
}

FCanvas RadarRing()
{
    FCanvas Canvas(140, 110);
    Canvas.FrameRect(37, 16, 71, 71, Colour(0x80A080));
    Canvas.Text(4, 48, "RADAR", Colour(0x80A080));
    Canvas.Text(70, 98, "SPEED", Colour(0x80A080));
    return Canvas;
}

std::vector<FBitmap> RadarSweep()
{
    std::vector<FBitmap> Sweep;
    for (int32_t Step = 0; Step < 4; ++Step)
    {
        FCanvas Canvas(140, 110);
        const float Reach = 32.0f * (Step < 2 ? 1.0f : -1.0f);
        const FVector2 Centre{72, 51};
        Canvas.Line(Centre, {Centre.X + (Step % 2 ? Reach : 0.0f), Centre.Y + (Step % 2 ? 0.0f : Reach)}, 2,
                    Colour(0x40FF40));
        Sweep.push_back(Placed(Canvas, 0, 370, 0, Bottom));
    }
    return Sweep;
}

// The level map's marks, each centred on the level point it marks: the
// craft (animation 20) a green disc as on the radar, a lift (22) and a saving
// plot (24) a label in the colour of the thing's own sprite.
FBitmap CraftMark()
{
    FCanvas Canvas(15, 15);
    Canvas.FillCircle(7.5f, 7.5f, 7.5f, Colour(0xFFFFFF));
    Canvas.FillCircle(7.5f, 7.5f, 5.5f, Colour(0x30E030));
    Canvas.FillCircle(7.5f, 7.5f, 1.5f, Colour(0xFFFFFF));
    return Canvas.Bitmap();
}

FBitmap LabelMark(std::string_view Label, uint32_t Rgb, uint32_t TextRgb)
{
    const int32_t TextWidth = FCanvas(64, 8).Text(0, 0, Label, Colour(0));
    FCanvas Canvas(static_cast<uint32_t>(TextWidth + 5), 11, Colour(Rgb));
    Canvas.FrameRect(0, 0, TextWidth + 5, 11, Colour(0xFFFFFF));
    Canvas.Text(3, 2, Label, Colour(TextRgb));
    return Canvas.Bitmap();
}

std::vector<FBitmap> PanelSlot(uint32_t Slot)
{
    switch (Slot)
    {
    case 0: // gauge frame, red while the shield is low
        return {Anchored(GaugeFrame(0x101828), 100, 0), Anchored(GaugeFrame(0x801010), 100, 0)};
    case 1:
        return {Placed(AmmoBox(), -120, 0, Right, 0)};
    case 3: // low speed, centred on (W - 25, 20)
        return LampFrames(0xFFD000, "LO", -34, 15, Right, 0);
    case 4: // high speed, centred on (W - 25, 35)
        return LampFrames(0x40FF40, "HI", -34, 30, Right, 0);
    case 5: // out of ammunition, under the digits
        return LampFrames(0xFF2020, "!", -108, 15, Right, 0);
    case 10:
        return {Anchored(FCanvas(180, 5, Colour(0x3090FF)), 90, -5)};
    case 11:
        return {Anchored(FCanvas(180, 5, Colour(0x30FF60)), 90, -14)};
    case 12: // locked on: an upright lamp at the lower right edge, beside the counters
    {
        const auto Upright = [](bool bLit) { return Lamp(0xFF4000, bLit, "L", 14, 30); };
        return {Placed(Upright(false), -17, 410, Right, Bottom), Placed(Upright(true), -17, 410, Right, Bottom)};
    }
    case 13:
        return {Placed(FCanvas(120, 2, Colour(0xC0C0C0)), -120, 478, Right, Bottom)};
    case 14:
        return LampFrames(0x00FFFF, "", 4, 4, 0, 0, false);
    case 15:
    {
        // Upper left, x 0..129: the money digits stand on row 30 from x 36.
        FCanvas Cash = Box(130, 40, 0x202010);
        Cash.Text(36, 8, "CASH", Colour(0xFFFFFF));
        return {Anchored(Cash, 0, 0)};
    }
    case 16:
        return {Placed(RadarBack(), 0, 370, 0, Bottom)};
    case 17:
        return RadarSweep();
    case 18:
        return {Placed(RadarRing(), 0, 370, 0, Bottom)};
    case 20:
        return {CraftMark()};
    case 22:
        return {LabelMark("LIFT", 0x3080B0, 0xFFFFFF)};
    case 24:
        return {LabelMark("SAVE", 0x00C0C0, 0x000000)};
    default:
        return {Anchored(FCanvas(4, 4, Frame), 0, 0)};
    }
}

// Lower right, x W - 120 .. W - 1 and y 400..479: the coordinates, kills,
// enemies and clock fill rows 402..438 from x W - 108 and the surprise
// timers row 443..449; the label sits below them.
FCanvas StatusBox()
{
    FCanvas Canvas = Box(120, 80, 0x101820);
    Canvas.Text(12, 60, "STATUS", Colour(0xFFFFFF));
    return Canvas;
}

std::vector<FBitmap> OverlaySlot(uint32_t Slot)
{
    switch (Slot)
    {
    case 2:
        return {Placed(StatusBox(), -120, 400, Right, Bottom)};
    case 6:
        return {Anchored(FCanvas(16, 6, Colour(0x000000)), 0, 0)};
    case 7:
        return {Anchored(FCanvas(16, 6, Colour(0x000000)), 0, 5)};
    case 8:
        return {Anchored(FCanvas(6, 16, Colour(0x000000)), 0, 0)};
    case 9:
        return {Anchored(FCanvas(6, 16, Colour(0x000000)), 5, 0)};
    case 21:
    {
        FCanvas Tile(32, 32, Colour(0x081020));
        Tile.FrameRect(0, 0, 32, 32, Colour(0x102040));
        return {Anchored(Tile, 0, 0)};
    }
    default:
        return {Anchored(FCanvas(4, 4, Frame), 0, 0)};
    }
}

std::vector<uint8_t> IconGaf(std::string_view Name, uint32_t Rgb)
{
    Fixture::FGafBuilder Gaf;
    FCanvas Icon = Box(56, 24, Rgb);
    Icon.Text(4, 9, Name, Colour(0xFFFFFF));
    const uint32_t Bitmap = Gaf.AddBitmap(Icon.Bitmap(0, 0));
    Gaf.AddAnimation(Fixture::SimpleAnimation("icon", {Bitmap}, 10));
    return Gaf.Build();
}

// One icon per surprise type: animations 0..8 the maluses, 11..19 the
// bonuses; animation 10 is never shown.
// The bonus fonts with three small animations after their glyphs: a marker,
// then the inventory page's up and down arrows, each blinking in two shades.
std::vector<uint8_t> BonusGaf()
{
    const auto Glyphs = static_cast<uint32_t>(BuildFontSet(BonusFontStyles).Bitmaps.size());
    const auto Arrow = [](bool bUp, uint32_t Rgb)
    {
        FCanvas Canvas(12, 8);
        const float Tip = bUp ? 0.0f : 8.0f;
        const float Base = bUp ? 8.0f : 0.0f;
        Canvas.FillTriangle({6, Tip}, {0, Base}, {12, Base}, Colour(Rgb));
        return Canvas.Bitmap(6, 4);
    };
    FCanvas Marker(8, 8);
    Marker.FillCircle(4, 4, 3.5f, Colour(0xFFD040));
    const std::array<FBitmap, 5> Pictures{Marker.Bitmap(4, 4), Arrow(true, 0x80FF80), Arrow(true, 0x40A040),
                                          Arrow(false, 0x80FF80), Arrow(false, 0x40A040)};
    const std::array<FGafAnimation, 3> Animations{Fixture::SimpleAnimation("marker", {Glyphs + 1}, 10),
                                                  Fixture::SimpleAnimation("arrow-up", {Glyphs + 2, Glyphs + 3}, 20),
                                                  Fixture::SimpleAnimation("arrow-down", {Glyphs + 4, Glyphs + 5}, 20)};
    return WriteFontGaf(BonusFontStyles, Pictures, Animations);
}

std::vector<uint8_t> SurpriseGaf()
{
    Fixture::FGafBuilder Gaf;
    for (uint32_t Index = 0; Index < 20; ++Index)
    {
        const bool bBonus = Index >= 10;
        FCanvas Icon = Box(24, 24, bBonus ? 0x206020 : 0x602020);
        Icon.Text(6, 9, bBonus ? "+" : "-", Colour(0xFFFFFF));
        Icon.Text(12, 9, fmt::format("{}", Index % 10), Colour(0xFFFF80));
        const uint32_t Bitmap = Gaf.AddBitmap(Icon.Bitmap());
        Gaf.AddAnimation(Fixture::SimpleAnimation(fmt::format("surprise-{}", Index), {Bitmap}, 10));
    }
    return Gaf.Build();
}
} // namespace

void AddPanelArt(FEntrySet& Entries)
{
    Entries.Add(PanelGafEntry, PanelFile(PanelSlot, PanelFontStyles));
    Entries.Add(PanelFontGafEntry, PanelFile(OverlaySlot, {}));
    Entries.Add(BonusFontGafEntry, BonusGaf());
    Entries.Add(SurpriseGafEntry, SurpriseGaf());
    constexpr std::array<std::pair<std::string_view, uint32_t>, 9> Icons{{{"gatling", 0x606060},
                                                                          {"grenade", 0x406020},
                                                                          {"rocket", 0x804020},
                                                                          {"fire", 0xC04000},
                                                                          {"saw", 0x808080},
                                                                          {"missile", 0x802040},
                                                                          {"laser", 0x2040C0},
                                                                          {"pulsar", 0x8020C0},
                                                                          {"mine", 0xC08000}}};
    for (const auto& [Name, Rgb] : Icons)
    {
        Entries.Add(fmt::format("common\\data\\object\\item\\icon-{}.gaf", Name), IconGaf(Name, Rgb));
    }
}
} // namespace DemoGame
