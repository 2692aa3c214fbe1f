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

FCanvas Box(uint32_t Width, uint32_t Height, uint32_t Rgb, std::string_view Label = {})
{
    FCanvas Canvas(Width, Height, Colour(Rgb));
    Canvas.FrameRect(0, 0, static_cast<int32_t>(Width), static_cast<int32_t>(Height), Colour(0xC0C0C0));
    if (!Label.empty())
    {
        Canvas.Text(3, 3, Label, Colour(0xFFFFFF));
    }
    return Canvas;
}

FCanvas Lamp(uint32_t Rgb, bool bLit, std::string_view Label)
{
    FCanvas Canvas(18, 10, Colour(bLit ? Rgb : (Rgb >> 2) & 0x3F3F3F));
    Canvas.FrameRect(0, 0, 18, 10, Colour(0x808080));
    Canvas.Text(2, 2, Label, Colour(0x000000));
    return Canvas;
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

std::vector<FBitmap> PanelSlot(uint32_t Slot)
{
    switch (Slot)
    {
    case 0: // gauge frame, red while the shield is low
        return {Anchored(Box(200, 24, 0x101828, "S"), 100, 0), Anchored(Box(200, 24, 0x801010, "S"), 100, 0)};
    case 1:
        return {Anchored(Box(120, 24, 0x182818, "AMMO"), 119, 0)};
    case 3:
        return {Anchored(Lamp(0xFFD000, true, "LO"), 20, -28), Anchored(Lamp(0xFFD000, false, "LO"), 20, -28)};
    case 4:
        return {Anchored(Lamp(0x40FF40, true, "HI"), 20, -28), Anchored(Lamp(0x40FF40, false, "HI"), 20, -28)};
    case 5:
        return {Anchored(Lamp(0xFF2020, true, "!"), 42, -28), Anchored(Lamp(0xFF2020, false, "!"), 42, -28)};
    case 10:
        return {Anchored(FCanvas(180, 5, Colour(0x3090FF)), 90, -5)};
    case 11:
        return {Anchored(FCanvas(180, 5, Colour(0x30FF60)), 90, -14)};
    case 12:
        return {Anchored(Lamp(0xFF4000, false, "L"), 119, 79), Anchored(Lamp(0xFF4000, true, "L"), 119, 79)};
    case 13:
        return {Anchored(FCanvas(120, 2, Colour(0xC0C0C0)), 119, 1)};
    case 14:
        return {Anchored(Lamp(0x00FFFF, false, ""), -4, -4), Anchored(Lamp(0x00FFFF, true, ""), -4, -4)};
    case 15:
        return {Anchored(Box(130, 40, 0x202010, "    CASH"), 0, 0)};
    case 16:
        return {Anchored(FCanvas(110, 110, Colour(0x002000)), 0, 109)};
    case 17:
    {
        std::vector<FBitmap> Sweep;
        for (int32_t Step = 0; Step < 4; ++Step)
        {
            FCanvas Canvas(110, 110);
            Canvas.Line({55, 55},
                        {55.0f + (Step % 2 ? 50.0f : 0.0f) * (Step < 2 ? 1 : -1),
                         55.0f + (Step % 2 ? 0.0f : 50.0f) * (Step < 2 ? 1 : -1)},
                        2, Colour(0x40FF40));
            Sweep.push_back(Anchored(Canvas, 0, 109));
        }
        return Sweep;
    }
    case 18:
    {
        FCanvas Ring(110, 110);
        Ring.FrameRect(0, 0, 110, 110, Colour(0x80A080));
        Ring.Text(4, 100, "RADAR", Colour(0x80A080));
        return {Anchored(Ring, 0, 109)};
    }
    default:
        return {Anchored(FCanvas(4, 4, Frame), 0, 0)};
    }
}

std::vector<FBitmap> OverlaySlot(uint32_t Slot)
{
    switch (Slot)
    {
    case 2:
    {
        FCanvas Lower = Box(120, 80, 0x101820, "STATUS");
        return {Anchored(Lower, 119, 79)};
    }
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
