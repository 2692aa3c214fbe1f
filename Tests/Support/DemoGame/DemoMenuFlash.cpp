#include "Support/DemoGame/DemoMenuFlash.h"

#include "Core/Random.h"
#include "Support/DemoGame/DemoPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <span>

namespace DemoGame
{
namespace
{
constexpr uint32_t PageWidth = 640;
constexpr uint32_t PageHeight = 480;
// The renderer adds a frame with these draw flags to the picture under it,
// so the arc lights the page instead of covering it.
constexpr uint32_t AddedToThePage = 6;
// The brightness of each frame in 256ths: the flash, then its fading steps.
constexpr std::array<uint32_t, 4> Brightness{256, 144, 72, 28};
// 14-ms units each frame stands.
constexpr uint32_t StepDuration = 3;

// Where the arc bends, from the page's left edge to its right, in page
// units; two branches fork off it. Jagged breaks each leg up further.
constexpr std::array<FVector2, 21> Arc{{{0, 182},   {28, 204},  {54, 196},  {90, 238},  {118, 214}, {150, 226},
                                        {178, 262}, {214, 240}, {246, 250}, {270, 286}, {310, 258}, {342, 268},
                                        {368, 236}, {404, 252}, {440, 290}, {470, 270}, {506, 278}, {536, 312},
                                        {570, 288}, {604, 300}, {640, 276}}};
constexpr std::array<FVector2, 5> UpperFork{{{214, 240}, {236, 210}, {262, 200}, {280, 168}, {306, 156}}};
constexpr std::array<FVector2, 4> LowerFork{{{440, 290}, {458, 318}, {490, 330}, {506, 362}}};
constexpr int32_t PiecesPerLeg = 4;
// The most a break point strays from its leg, in page units.
constexpr int32_t Stray = 6;

// A glow, a halo, a bright line and its white core, each narrower and
// brighter than the one before.
struct FArcLayer
{
    float Thickness;
    uint32_t Rgb;
};
constexpr std::array<FArcLayer, 4> Layers{{{28, 0x141E40}, {10, 0x2848A8}, {4, 0x80A8FF}, {1.8f, 0xF0F8FF}}};
// The forks are thinner than the arc.
constexpr float ForkThickness = 0.6f;

struct FBolt
{
    std::vector<FVector2> Points;
    float Thickness = 1;
};

// The legs broken into pieces whose inner ends stray sideways, the same
// every time.
FBolt Jagged(std::span<const FVector2> Legs, float Thickness, FRandom& Random)
{
    FBolt Bolt{{Legs.front()}, Thickness};
    for (size_t Leg = 1; Leg < Legs.size(); ++Leg)
    {
        const FVector2 From = Legs[Leg - 1];
        const FVector2 To = Legs[Leg];
        const float Length = std::max(1.0f, std::hypot(To.X - From.X, To.Y - From.Y));
        for (int32_t Piece = 1; Piece < PiecesPerLeg; ++Piece)
        {
            const float Along = static_cast<float>(Piece) / PiecesPerLeg;
            const auto Aside = static_cast<float>(Random.Draw(2 * Stray + 1) - Stray);
            Bolt.Points.push_back({From.X + (To.X - From.X) * Along - (To.Y - From.Y) / Length * Aside,
                                   From.Y + (To.Y - From.Y) * Along + (To.X - From.X) / Length * Aside});
        }
        Bolt.Points.push_back(To);
    }
    return Bolt;
}

std::array<FBolt, 3> ArcBolts()
{
    FRandom Random;
    return {Jagged(Arc, 1, Random), Jagged(UpperFork, ForkThickness, Random), Jagged(LowerFork, ForkThickness, Random)};
}

uint32_t Dimmed(uint32_t Rgb, uint32_t Level)
{
    uint32_t Result = 0;
    for (const uint32_t Shift : {0u, 8u, 16u})
    {
        Result |= (((Rgb >> Shift) & 0xFF) * Level >> 8) << Shift;
    }
    return Result;
}

FBitmap ArcBitmap(std::span<const FBolt> Bolts, uint32_t Level)
{
    FCanvas Canvas(PageWidth, PageHeight);
    for (const FArcLayer& Layer : Layers)
    {
        const uint16_t Value = Colour(Dimmed(Layer.Rgb, Level));
        for (const FBolt& Bolt : Bolts)
        {
            for (size_t Index = 1; Index < Bolt.Points.size(); ++Index)
            {
                Canvas.Line(Bolt.Points[Index - 1], Bolt.Points[Index], Layer.Thickness * Bolt.Thickness, Value);
            }
        }
    }
    return Canvas.Bitmap(0, 0);
}

// Only the rows that the arc crosses, offset to where they lie on the page.
// The menus never draw a fading step, and whole pages of see-through pixels
// would make the file several times larger.
FBitmap ArcRows(FBitmap Page)
{
    const auto IsClear = [&Page](uint32_t Row)
    {
        const auto Start = Page.Pixels.begin() + static_cast<ptrdiff_t>(Row * Page.Width);
        return std::all_of(Start, Start + Page.Width, [&Page](uint16_t Pixel) { return Pixel == Page.KeyColour; });
    };
    uint32_t Top = 0;
    while (Top < Page.Height && IsClear(Top))
    {
        ++Top;
    }
    uint32_t Bottom = Page.Height;
    while (Bottom > Top && IsClear(Bottom - 1))
    {
        --Bottom;
    }
    Page.Pixels.erase(Page.Pixels.begin() + static_cast<ptrdiff_t>(Bottom * Page.Width), Page.Pixels.end());
    Page.Pixels.erase(Page.Pixels.begin(), Page.Pixels.begin() + static_cast<ptrdiff_t>(Top * Page.Width));
    Page.Height = Bottom - Top;
    Page.Y = static_cast<int32_t>(Top);
    return Page;
}
} // namespace

std::vector<FBitmap> MenuFlashBitmaps()
{
    const std::array<FBolt, 3> Bolts = ArcBolts();
    std::vector<FBitmap> Bitmaps{ArcBitmap(Bolts, Brightness.front())};
    for (size_t Step = 1; Step < Brightness.size(); ++Step)
    {
        Bitmaps.push_back(ArcRows(ArcBitmap(Bolts, Brightness[Step])));
    }
    return Bitmaps;
}

FGafAnimation MenuFlashAnimation(uint32_t FirstBitmap)
{
    FGafAnimation Animation;
    Animation.Name = "flash";
    for (uint32_t Step = 0; Step < Brightness.size(); ++Step)
    {
        FGafFrame Frame;
        Frame.Bitmap = FirstBitmap + Step;
        Frame.DrawFlags = AddedToThePage;
        Frame.Duration = StepDuration;
        Animation.Frames.push_back(Frame);
    }
    return Animation;
}
} // namespace DemoGame
