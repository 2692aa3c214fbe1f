#include "Support/DemoGame/DemoCraft.h"

#include "Core/Directions.h"
#include "Support/DemoGame/DemoPainter.h"
#include "Support/GafBuilder.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace DemoGame
{
namespace
{
constexpr uint32_t CanvasSide = 40;
constexpr float CanvasCentre = CanvasSide / 2.0f;
constexpr int32_t Headings = 48;
// The renderer adds a frame with these draw flags to the picture under it.
constexpr uint32_t AddedFlags = 6;
constexpr uint32_t WingRgb = 0x98A4B8;
constexpr uint32_t EngineRgb = 0x3C4450;
constexpr uint32_t CanopyRgb = 0x2060FF;
constexpr uint32_t CanopyShineRgb = 0x90D0FF;
// The engines sit this far to each side of the craft's middle line.
constexpr float EngineSide = 4.5f;
constexpr float NozzleForward = -12.0f;

// A point of the craft at a heading: Forward along its nose, Side across.
struct FCraftAxes
{
    FVector2 Nose;

    FVector2 At(float Forward, float Side) const
    {
        return {CanvasCentre + Nose.X * Forward - Nose.Y * Side, CanvasCentre + Nose.Y * Forward + Nose.X * Side};
    }
};

// The screen's unit vector of a heading: the ground-plane angle of
// direction (Heading - 1) / 2, seen through the level's projection.
FCraftAxes AxesOf(int32_t Heading)
{
    const double Angle = (Heading - 1) * 7.5 * std::numbers::pi / 180.0;
    const FVector2 Screen = WorldToScreen({static_cast<float>(std::sin(Angle)), static_cast<float>(std::cos(Angle))});
    const float Length = std::hypot(Screen.X, Screen.Y);
    return {{Screen.X / Length, Screen.Y / Length}};
}

using FPainter = std::function<void(FCanvas&, const FCraftAxes&)>;

// A long white body with a pointed nose, swept wings and two dark engines at
// the back: an arrow that reads its way round even without its canopy.
void PaintHull(FCanvas& Canvas, const FCraftAxes& Axes, uint32_t Rgb)
{
    for (const float Side : {-1.0f, 1.0f})
    {
        Canvas.FillTriangle(Axes.At(4, 3 * Side), Axes.At(-8, 12 * Side), Axes.At(-11, 12 * Side), Colour(WingRgb));
        Canvas.FillTriangle(Axes.At(4, 3 * Side), Axes.At(-11, 12 * Side), Axes.At(-11, 3 * Side), Colour(WingRgb));
        Canvas.Line(Axes.At(-6, EngineSide * Side), Axes.At(NozzleForward, EngineSide * Side), 3.5f, Colour(EngineRgb));
    }
    const uint16_t Body = Colour(Rgb);
    Canvas.FillTriangle(Axes.At(16, 0), Axes.At(6, 3), Axes.At(6, -3), Body);
    Canvas.FillTriangle(Axes.At(6, 3), Axes.At(-12, 3), Axes.At(-12, -3), Body);
    Canvas.FillTriangle(Axes.At(6, 3), Axes.At(6, -3), Axes.At(-12, -3), Body);
    // A spine of the body's colour at half brightness.
    Canvas.Line(Axes.At(-2, 0), Axes.At(-11, 0), 1.5f, Colour((Rgb >> 1) & 0x7F7F7F));
}

void Dot(FCanvas& Canvas, FVector2 At, float Radius, uint32_t Rgb)
{
    Canvas.FillCircle(At.X, At.Y, Radius, Colour(Rgb));
}

// Flames trailing from both engines, dimmer and thinner as they go.
void PaintRearGlow(FCanvas& Canvas, const FCraftAxes& Axes)
{
    for (const float Side : {-EngineSide, EngineSide})
    {
        Dot(Canvas, Axes.At(-18, Side), 1.2f, 0x702008);
        Dot(Canvas, Axes.At(-16.5f, Side), 1.8f, 0xC05018);
        Dot(Canvas, Axes.At(-14.5f, Side), 2.2f, 0xFFA040);
    }
}

// The nozzles' mouths, white hot, inside the engines' ends.
void PaintFrontGlow(FCanvas& Canvas, const FCraftAxes& Axes)
{
    for (const float Side : {-EngineSide, EngineSide})
    {
        Dot(Canvas, Axes.At(NozzleForward, Side), 1.5f, 0xFFE0A0);
    }
}

// The cockpit, just behind the nose.
void PaintCanopy(FCanvas& Canvas, const FCraftAxes& Axes)
{
    Canvas.Line(Axes.At(2, 0), Axes.At(8, 0), 3.4f, Colour(CanopyRgb));
    Canvas.Line(Axes.At(5, -0.6f), Axes.At(7.5f, -0.6f), 1.2f, Colour(CanopyShineRgb));
}

FBitmap Paint(const FPainter& Painter, int32_t Heading)
{
    FCanvas Canvas(CanvasSide, CanvasSide);
    Painter(Canvas, AxesOf(Heading));
    return Canvas.TrimmedBitmap();
}

FGafFrame FrameOf(uint32_t Bitmap, uint32_t DrawFlags, uint32_t Duration)
{
    FGafFrame Frame;
    Frame.Bitmap = Bitmap;
    Frame.DrawFlags = DrawFlags;
    Frame.Duration = Duration;
    return Frame;
}

FGafAnimation NamedAnimation(std::string Name, std::vector<FGafFrame> Frames)
{
    FGafAnimation Result = Fixture::SimpleAnimation(std::move(Name), {});
    Result.Frames = std::move(Frames);
    return Result;
}

// One frame per heading, frame h - 1 for heading h, each with a bitmap of
// its own.
FGafAnimation EveryHeading(Fixture::FGafBuilder& Gaf, std::string Name, const FPainter& Painter, uint32_t DrawFlags,
                           uint32_t Duration)
{
    std::vector<FGafFrame> Frames;
    for (int32_t Heading = 1; Heading <= Headings; ++Heading)
    {
        Frames.push_back(FrameOf(Gaf.AddBitmap(Paint(Painter, Heading)), DrawFlags, Duration));
    }
    return NamedAnimation(std::move(Name), std::move(Frames));
}
} // namespace

std::vector<uint8_t> CraftGaf(uint32_t Rgb)
{
    const FPainter Hull = [Rgb](FCanvas& Canvas, const FCraftAxes& Axes) { PaintHull(Canvas, Axes, Rgb); };
    Fixture::FGafBuilder Gaf;
    // Direction d is heading 2d + 1.
    std::array<uint32_t, 24> Directions{};
    for (int32_t Direction = 0; Direction < 24; ++Direction)
    {
        Directions[static_cast<size_t>(Direction)] = Gaf.AddBitmap(Paint(Hull, 2 * Direction + 1));
    }
    for (const char* Spare : {"spare-1", "spare-2"})
    {
        Gaf.AddAnimation(NamedAnimation(Spare, {FrameOf(Directions[0], 0, 10)}));
    }
    Gaf.AddAnimation(EveryHeading(Gaf, "rear-glow", PaintRearGlow, AddedFlags, 10));
    Gaf.AddAnimation(EveryHeading(Gaf, "front-glow", PaintFrontGlow, AddedFlags, 10));
    Gaf.AddAnimation(EveryHeading(Gaf, "canopy", PaintCanopy, 0, 10));
    for (int32_t Direction = 0; Direction < 24; ++Direction)
    {
        Gaf.AddAnimation(NamedAnimation(fmt::format("dir-{}", Direction),
                                        {FrameOf(Directions[static_cast<size_t>(Direction)], 0, 10)}));
    }
    // Bitmaps of its own: the archive tools' round trip paints into its
    // first frame.
    Gaf.AddAnimation(EveryHeading(Gaf, "rot", Hull, 0, 4));
    return Gaf.Build();
}
} // namespace DemoGame
