#include "SavingPlotFlight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace EndToEnd
{
namespace
{
using namespace std::chrono_literals;

// The view between the panels: they hold white letters and cyan gauges of
// their own.
constexpr int FieldLeft = 10;
constexpr int FieldRight = 500;
constexpr int FieldTop = 60;
constexpr int FieldBottom = 360;

const uint8_t* PixelAt(const FScreen& Rgb, int X, int Y)
{
    return &Rgb[(size_t(Y) * ScreenWidth + size_t(X)) * 3];
}

// The pad is cyan; the shield pack beside the plot is a bluer blue.
bool IsPadPixel(const uint8_t* Pixel)
{
    return Pixel[0] < 0x40 && Pixel[1] > 0x90 && std::abs(int(Pixel[1]) - int(Pixel[2])) < 0x20;
}

// Only the craft's body is this white: the walls are greyer.
bool IsCraftPixel(const uint8_t* Pixel)
{
    return Pixel[0] >= 0xE8 && Pixel[1] >= 0xE8 && Pixel[2] >= 0xE8;
}

std::optional<FScreenSpot> MiddleOf(const FScreen& Rgb, bool (*Matches)(const uint8_t*), int MinPixels)
{
    if (Rgb.size() != size_t(ScreenWidth) * ScreenHeight * 3)
    {
        return std::nullopt;
    }
    int Count = 0;
    long SumX = 0;
    long SumY = 0;
    for (int Y = FieldTop; Y < FieldBottom; ++Y)
    {
        for (int X = FieldLeft; X < FieldRight; ++X)
        {
            if (Matches(PixelAt(Rgb, X, Y)))
            {
                ++Count;
                SumX += X;
                SumY += Y;
            }
        }
    }
    if (Count < MinPixels)
    {
        return std::nullopt;
    }
    return FScreenSpot{int(SumX / Count), int(SumY / Count)};
}

bool Near(const std::optional<FScreenSpot>& A, const std::optional<FScreenSpot>& B)
{
    return A && B && std::abs(A->X - B->X) <= 1 && std::abs(A->Y - B->Y) <= 1;
}

// The level's clock on the status panel, which counts seconds of game time.
// Two pictures of one frame look alike however the craft moves, and a loaded
// machine draws a frame or two a second: what stays the same while the clock
// ticks on stood still for at least the frames of a game second.
constexpr FScreenPart LevelClock{530, 431, 46, 10};

// The craft and the pad where a run of pictures showed them, from the first
// picture of the run, and whether they stood there while the clock ticked.
struct FFlightView
{
    std::optional<FScreenSpot> Craft;
    std::optional<FScreenSpot> Pad;
    FScreen Clock;
    bool bStill = false;

    void Take(const FScreen& Rgb)
    {
        const std::optional<FScreenSpot> NewCraft = CraftSpot(Rgb);
        const std::optional<FScreenSpot> NewPad = PadSpot(Rgb);
        FScreen NewClock = Crop(Rgb, LevelClock);
        // The camera follows the craft up and down: a craft at rest keeps
        // both where they were.
        if (Near(NewCraft, Craft) && Near(NewPad, Pad))
        {
            bStill = NewClock != Clock;
            return;
        }
        Craft = NewCraft;
        Pad = NewPad;
        Clock = std::move(NewClock);
        bStill = false;
    }
};

// The craft's picture round where it stands.
FScreen CraftPicture(const FScreen& Rgb, FScreenSpot Craft)
{
    FScreen Part;
    for (int Y = std::max(0, Craft.Y - 20); Y < std::min(ScreenHeight, Craft.Y + 20); ++Y)
    {
        for (int X = std::max(0, Craft.X - 20); X < std::min(ScreenWidth, Craft.X + 20); ++X)
        {
            const uint8_t* Pixel = PixelAt(Rgb, X, Y);
            Part.insert(Part.end(), Pixel, Pixel + 3);
        }
    }
    return Part;
}

// The pointer on the pad turns the craft toward it; the push waits until the
// craft's picture stands still while the clock ticks, its turn done, for as
// long as the flight may last: pushed before, the craft may leave the pad
// out of the view, where the flight could never find it again.
bool TurnToward(FGameProcess& Process, const std::string& Window, FScreenSpot Craft, FScreenSpot Pad,
                std::chrono::steady_clock::time_point End)
{
    Process.Point(Window, Pad.X, Pad.Y);
    FScreen Previous;
    FScreen Clock;
    bool bTurned = false;
    const auto Left = std::chrono::ceil<std::chrono::seconds>(End - std::chrono::steady_clock::now());
    Process.WaitForPicture(
        Window, ScreenWidth, ScreenHeight,
        [&](const FScreen& Rgb)
        {
            FScreen Now = CraftPicture(Rgb, Craft);
            FScreen NowClock = Crop(Rgb, LevelClock);
            if (Now != Previous)
            {
                Previous = std::move(Now);
                Clock = std::move(NowClock);
                return false;
            }
            bTurned = NowClock != Clock;
            return bTurned;
        },
        std::max(Left, std::chrono::seconds(1)));
    return bTurned;
}

// A push that carries the craft about half its way on an idle machine, its
// glide included, and so never past the zone: a loaded machine carries it
// less far, and the next push makes up for what is left.
std::chrono::milliseconds PushFor(FScreenSpot Craft, FScreenSpot Pad)
{
    const double Distance = std::hypot(double(Pad.X - Craft.X), double(Pad.Y - Craft.Y));
    return std::chrono::milliseconds(std::clamp(int(Distance * 4.0), 80, 500));
}
} // namespace

std::optional<FScreenSpot> PadSpot(const FScreen& Rgb)
{
    return MiddleOf(Rgb, IsPadPixel, 12);
}

std::optional<FScreenSpot> CraftSpot(const FScreen& Rgb)
{
    return MiddleOf(Rgb, IsCraftPixel, 12);
}

FScreen FlyOntoSavingPlot(FGameProcess& Process, const std::string& Window, const FScreenTest& ShowsNote,
                          const FScreenTest& Done, std::chrono::seconds Limit)
{
    const auto End = std::chrono::steady_clock::now() + Limit;
    FFlightView View;
    FScreen Rgb;
    while (std::chrono::steady_clock::now() < End)
    {
        Rgb = Process.Picture(Window, ScreenWidth, ScreenHeight);
        if (Rgb.empty())
        {
            std::this_thread::sleep_for(200ms);
            continue;
        }
        if (Done(Rgb))
        {
            return Rgb;
        }
        View.Take(Rgb);
        if (!View.bStill || ShowsNote(Rgb))
        {
            continue;
        }
        if (!TurnToward(Process, Window, *View.Craft, *View.Pad, End))
        {
            break;
        }
        Process.Hold(Window, "w", PushFor(*View.Craft, *View.Pad));
        View = {};
    }
    return Rgb;
}
} // namespace EndToEnd
