#pragma once

// A small panel made with the project's own GAF writers: panel.gaf with its
// pictures and three fonts, v-panel.gaf with the lower panel, borders and
// briefing tile, v-bonus.gaf with six fonts, surprise.gaf and some weapon
// icons. Every picture is a solid block placed by its hot spot the way real
// panel art is (right-hand pictures anchored at W - 1, lower ones at 479),
// and the fonts draw digits in a 3 x 5 pixel face.

#include "Support/ArchiveBuilder.h"
#include "Support/BitmapBuilders.h"
#include "Support/FontBuilder.h"
#include "Support/GafBuilder.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace PanelFixture
{
inline constexpr const char* PanelPath = "common\\data\\panel\\panel.gaf";
inline constexpr const char* OverlayPath = "common\\data\\panel\\v-panel.gaf";
inline constexpr const char* BonusPath = "common\\data\\extra\\v-bonus.gaf";
inline constexpr const char* SurprisePath = "common\\data\\object\\item\\surprise.gaf";

// Glyph bitmaps come first in panel.gaf and v-bonus.gaf: character c uses
// bitmap c - 32 (c in 33..126).
inline constexpr uint32_t GlyphCount = 94;
inline constexpr uint32_t GlyphOf(char Character)
{
    return uint32_t(uint8_t(Character)) - 32;
}

// The pictures of panel.gaf, after the glyphs.
enum EPanelPicture : uint32_t
{
    GaugeFrame = GlyphCount + 1,
    GaugeAlarm,
    UpperRight,
    LampLowSpeed,
    LampSpeed,
    AmmoLampOn,
    AmmoLampOff,
    ShieldBar,
    EnergyBar,
    LockOff,
    LockOn,
    LowerRight,
    UpperLeftA,
    UpperLeftB,
    UpperLeft,
    RadarFrame,
    RadarCornerA,
    RadarCornerB,
    Spare,
};

// The pictures of v-panel.gaf.
enum EOverlayPicture : uint32_t
{
    LowerPanel = 1,
    TopBorder,
    BottomBorder,
    LeftBorder,
    RightBorder,
    BriefingTile,
    OverlaySpare,
};

inline constexpr uint32_t ShieldBarWidth = 180;

// A 3 x 5 face for digits and a few signs; any other character is a block.
inline std::array<std::string_view, 5> GlyphRows(char Character)
{
    switch (Character)
    {
    case '0':
        return {"###", "#.#", "#.#", "#.#", "###"};
    case '1':
        return {".#.", "##.", ".#.", ".#.", "###"};
    case '2':
        return {"###", "..#", "###", "#..", "###"};
    case '3':
        return {"###", "..#", ".##", "..#", "###"};
    case '4':
        return {"#.#", "#.#", "###", "..#", "..#"};
    case '5':
        return {"###", "#..", "###", "..#", "###"};
    case '6':
        return {"###", "#..", "###", "#.#", "###"};
    case '7':
        return {"###", "..#", ".#.", ".#.", ".#."};
    case '8':
        return {"###", "#.#", "###", "#.#", "###"};
    case '9':
        return {"###", "#.#", "###", "..#", "###"};
    case ':':
        return {"...", ".#.", "...", ".#.", "..."};
    case '-':
        return {"...", "...", "###", "...", "..."};
    case '$':
        return {".##", "##.", ".#.", ".##", "##."};
    case '/':
        return {"..#", "..#", ".#.", "#..", "#.."};
    default:
        return {"###", "#.#", "###", "#.#", "#.#"};
    }
}

inline std::vector<FBitmap> MakeGlyphs()
{
    std::vector<FBitmap> Glyphs;
    for (uint32_t Code = 33; Code <= 126; ++Code)
    {
        const auto Rows = GlyphRows(char(Code));
        FBitmap Glyph = Fixture::BitmapFromRows({Rows[0], Rows[1], Rows[2], Rows[3], Rows[4]}, "#.",
                                                {Fixture::Rgb555(0xFFFFFF), 0}, 0);
        Glyphs.push_back(std::move(Glyph));
    }
    return Glyphs;
}

// Glyphs stand on the line (offset -5); proportional fonts advance by the
// glyph width plus a gap of 1, fixed-cell ones by their space width.
inline FGafFont MakeFont(bool bProportional, int32_t SpaceWidth, uint32_t DrawMode = 1, int32_t Baseline = 0)
{
    FGafFont Font;
    Font.Flags = bProportional ? 1 : 0;
    Font.LineGap = 1;
    Font.CharSpacing = 1;
    Font.Advance = SpaceWidth;
    Font.LineHeight = 8;
    Font.Baseline = Baseline;
    Font.DrawMode = DrawMode;
    for (uint32_t Code = 1; Code <= 126; ++Code)
    {
        FGafGlyph Glyph;
        if (Code >= 33)
        {
            Glyph.Bitmap = Code - 32;
            Glyph.OffsetY = -5;
        }
        Font.Glyphs.push_back(Glyph);
    }
    return Font;
}

inline std::vector<FGafFont> PanelFonts(size_t Count = 3)
{
    std::vector<FGafFont> Fonts = {MakeFont(true, 4), MakeFont(true, 3), MakeFont(false, 5)};
    Fonts.resize(Count, MakeFont(true, 4));
    return Fonts;
}

inline std::vector<FGafFont> BonusFonts(size_t Count = 6)
{
    std::vector<FGafFont> Fonts;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Fonts.push_back(MakeFont(true, 4, 1, int32_t(10 + Index)));
    }
    return Fonts;
}

inline FBitmap Block(uint32_t Width, uint32_t Height, uint32_t Rgb, int32_t HotX, int32_t HotY)
{
    return Fixture::SolidBitmap(Width, Height, Fixture::Rgb555(Rgb), HotX, HotY);
}

inline std::vector<FBitmap> PanelPictures()
{
    return {
        Block(208, 30, 0x304060, -104, 0), // gauge frame, centred on W / 2
        Block(208, 30, 0x803030, -104, 0), // the same while the shield is low
        Block(140, 40, 0x304060, -139, 0), // upper right
        Block(10, 10, 0xE0A000, -134, 26), // low-speed lamp
        Block(10, 10, 0x00C040, -134, 26), // speed lamp
        Block(10, 10, 0xE02020, -120, 26), // out-of-ammo lamp lit
        Block(10, 10, 0x402020, -120, 26), // and dark
        Block(ShieldBarWidth, 5, 0x40C0FF, -90, 7),
        Block(ShieldBarWidth, 5, 0xFFE040, -90, 17),
        Block(12, 12, 0x402020, -44, -20),   // lock lamp dark
        Block(12, 12, 0xFF2020, -44, -20),   // and lit
        Block(24, 24, 0x6080A0, -23, -23),   // lower right corner
        Block(120, 44, 0x304060, 0, 0),      // upper left, first frame
        Block(120, 44, 0x405080, 0, 0),      // upper left, second frame
        Block(6, 44, 0x8090B0, 120, 0),      // upper left edge
        Block(124, 104, 0x203020, 10, -107), // radar frame around (72, 421)
        Block(8, 8, 0x60A060, 10, -107),
        Block(8, 8, 0x60A060, 126, -11),
        Block(2, 2, 0x808080, 0, 0),
    };
}

// Animation j of panel.gaf is slot j's; the slots panel.gaf does not serve
// get a spare picture.
inline std::vector<FGafAnimation> PanelAnimations(size_t Count = 26)
{
    using Fixture::SimpleAnimation;
    std::vector<FGafAnimation> Animations;
    for (size_t Slot = 0; Slot < Count; ++Slot)
    {
        switch (Slot)
        {
        case 0:
            Animations.push_back(SimpleAnimation("gauges", {GaugeFrame, GaugeAlarm}, 20));
            break;
        case 1:
            Animations.push_back(SimpleAnimation("upper-right", {UpperRight}));
            break;
        case 3:
            Animations.push_back(SimpleAnimation("low-speed", {LampLowSpeed}));
            break;
        case 4:
            Animations.push_back(SimpleAnimation("speed", {LampSpeed}));
            break;
        case 5:
            Animations.push_back(SimpleAnimation("no-ammo", {AmmoLampOn, AmmoLampOff}, 10));
            break;
        case 10:
            Animations.push_back(SimpleAnimation("shield", {ShieldBar}));
            break;
        case 11:
            Animations.push_back(SimpleAnimation("energy", {EnergyBar}));
            break;
        case 12:
            Animations.push_back(SimpleAnimation("lock", {LockOff, LockOn}, 10));
            break;
        case 13:
            Animations.push_back(SimpleAnimation("lower-right", {LowerRight}));
            break;
        case 14:
            Animations.push_back(SimpleAnimation("upper-left", {UpperLeftA, UpperLeftB}, 30));
            break;
        case 15:
            Animations.push_back(SimpleAnimation("upper-left-edge", {UpperLeft}));
            break;
        case 16:
            Animations.push_back(SimpleAnimation("radar", {RadarFrame}));
            break;
        case 17:
            Animations.push_back(SimpleAnimation("radar-a", {RadarCornerA}));
            break;
        case 18:
            Animations.push_back(SimpleAnimation("radar-b", {RadarCornerB}));
            break;
        default:
            Animations.push_back(SimpleAnimation("spare", {Spare}));
            break;
        }
    }
    return Animations;
}

inline std::vector<uint8_t> BuildPanelGaf(size_t AnimationCount = 26, size_t FontCount = 3)
{
    Fixture::FGafBuilder Gaf;
    for (FBitmap& Glyph : MakeGlyphs())
    {
        Gaf.AddBitmap(std::move(Glyph));
    }
    for (FBitmap& Picture : PanelPictures())
    {
        Gaf.AddBitmap(std::move(Picture));
    }
    for (FGafAnimation& Animation : PanelAnimations(AnimationCount))
    {
        Gaf.AddAnimation(std::move(Animation));
    }
    if (FontCount > 0)
    {
        Gaf.AddItem(Fixture::BuildFontItem(PanelFonts(FontCount)));
    }
    return Gaf.Build();
}

inline std::vector<uint8_t> BuildOverlayGaf(size_t AnimationCount = 22)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(Block(150, 70, 0x203048, -149, -69));
    Gaf.AddBitmap(Block(64, 3, 0x506070, 0, 0));
    Gaf.AddBitmap(Block(64, 3, 0x506070, 0, -2));
    Gaf.AddBitmap(Block(3, 96, 0x506070, 0, 0));
    Gaf.AddBitmap(Block(3, 96, 0x506070, -2, 0));
    Gaf.AddBitmap(Block(32, 32, 0x101830, 0, 0));
    Gaf.AddBitmap(Block(2, 2, 0x808080, 0, 0));
    for (size_t Slot = 0; Slot < AnimationCount; ++Slot)
    {
        const uint32_t Picture = Slot == 2    ? LowerPanel
                                 : Slot == 6  ? TopBorder
                                 : Slot == 7  ? BottomBorder
                                 : Slot == 8  ? LeftBorder
                                 : Slot == 9  ? RightBorder
                                 : Slot == 21 ? BriefingTile
                                              : OverlaySpare;
        Gaf.AddAnimation(Fixture::SimpleAnimation("overlay", {Picture}));
    }
    return Gaf.Build();
}

inline std::vector<uint8_t> BuildBonusGaf(size_t FontCount = 6)
{
    Fixture::FGafBuilder Gaf;
    for (FBitmap& Glyph : MakeGlyphs())
    {
        Gaf.AddBitmap(std::move(Glyph));
    }
    Gaf.AddAnimation(Fixture::SimpleAnimation("bonus", {1}));
    if (FontCount > 0)
    {
        Gaf.AddItem(Fixture::BuildFontItem(BonusFonts(FontCount)));
    }
    return Gaf.Build();
}

// An icon file of BitmapCount pictures whose one animation shows them all.
inline std::vector<uint8_t> BuildIconGaf(uint32_t BitmapCount, uint32_t Rgb)
{
    Fixture::FGafBuilder Gaf;
    FGafAnimation Animation = Fixture::SimpleAnimation("icon", {}, 8);
    for (uint32_t Index = 1; Index <= BitmapCount; ++Index)
    {
        Gaf.AddBitmap(Block(40, 24, Rgb + Index * 0x101010, -20, -12));
        FGafFrame Frame;
        Frame.Bitmap = Index;
        Frame.Duration = 8;
        Animation.Frames.push_back(Frame);
    }
    Gaf.AddAnimation(std::move(Animation));
    return Gaf.Build();
}

inline std::vector<uint8_t> BuildSurpriseGaf()
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(Block(16, 16, 0xC040C0, 0, 0));
    Gaf.AddBitmap(Block(16, 16, 0x40C0C0, 0, 0));
    return Gaf.Build();
}

// The whole panel: the gatling (slot 1, two pictures) and rocket (slot 3, one
// picture) icons exist; the other icon files are missing.
inline Fixture::FArchiveBuilder PanelArchive()
{
    Fixture::FArchiveBuilder Archive;
    Archive.Add(PanelPath, BuildPanelGaf());
    Archive.Add(OverlayPath, BuildOverlayGaf());
    Archive.Add(BonusPath, BuildBonusGaf());
    Archive.Add(SurprisePath, BuildSurpriseGaf());
    Archive.Add("common\\data\\object\\item\\icon-gatling.gaf", BuildIconGaf(2, 0x406000));
    Archive.Add("common\\data\\object\\item\\icon-rocket.gaf", BuildIconGaf(1, 0x600040));
    return Archive;
}
} // namespace PanelFixture
