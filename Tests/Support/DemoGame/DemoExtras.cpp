#include "Support/DemoGame/DemoExtras.h"

#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/DemoGame/DemoPictures.h"
#include "Support/DemoGame/DemoSprites.h"
#include "Support/GafBuilder.h"

#include <fmt/format.h>

#include <cmath>

namespace DemoGame
{
namespace
{
// The text screens wrap at the screen's right edge, and the story page
// starts 128 pixels in: at the screen font's 12 pixels a letter a line
// holds some 40 letters, so the lines are broken by hand before that.
constexpr std::string_view StoryEnglish = "The year is 2150. The Quazar towers\n"
                                          "rule the planet from deep below its\n"
                                          "crust, and their machines hunt every\n"
                                          "free soul left on the surface.\n"
                                          "\n"
                                          "You fly the Talox, the last armed\n"
                                          "craft of the resistance. Break into\n"
                                          "the towers one level at a time: find\n"
                                          "the keys, open the gates, ride the\n"
                                          "lifts down and save on the plots.\n"
                                          "\n"
                                          "OpenTalox demo data: every picture,\n"
                                          "sound and level is made by the project.";

constexpr std::string_view StorySecond = "En 2150, les tours Quazar gouvernent\n"
                                         "la planete depuis les profondeurs.\n"
                                         "\n"
                                         "Vous pilotez le Talox, dernier\n"
                                         "vaisseau arme de la resistance.\n"
                                         "\n"
                                         "Donnees de demonstration d'OpenTalox.";

constexpr std::string_view Credits = "OPENTALOX\n"
                                     "\n"
                                     "Demo game data\n"
                                     "made by the project's own writers\n"
                                     "\n"
                                     "Levels\n"
                                     "Twenty-four small towers\n"
                                     "\n"
                                     "Pictures\n"
                                     "Drawn by code, pixel by pixel\n"
                                     "\n"
                                     "Sounds and music\n"
                                     "Synthesised tones\n"
                                     "\n"
                                     "Thank you for playing";

// The end pages start 70 and 140 pixels in.
constexpr std::string_view TheEnd = "The last tower has fallen.\n"
                                    "The Quazar machines fall silent,\n"
                                    "one after another.";
constexpr std::string_view TheEndSecond = "Thank you for playing\n"
                                          "the OpenTalox demo.";

// The upper left quarter of the darkness window, with a ragged edge: the
// game draws it unmirrored at the window's upper left corner and mirrors it
// into the other three, so its own upper left corner is the window's outer
// corner and is black, and its lower right corner, where the four meet
// around the craft, is see-through.
std::vector<uint8_t> DarkZoneGaf()
{
    constexpr int32_t Size = 64;
    FCanvas Quarter(Size, Size);
    for (int32_t Y = 0; Y < Size; ++Y)
    {
        for (int32_t X = 0; X < Size; ++X)
        {
            if (std::hypot(static_cast<float>(Size - 1 - X), static_cast<float>(Size - 1 - Y)) >
                48.0f + static_cast<float>((X * 7 + Y * 3) % 9))
            {
                Quarter.Set(X, Y, Colour(0x000000));
            }
        }
    }
    Fixture::FGafBuilder Gaf;
    Gaf.AddAnimation(Fixture::SimpleAnimation("vignette", {Gaf.AddBitmap(Quarter.Bitmap(0, 0))}, 10));
    return Gaf.Build();
}

// A ring that widens over its frames.
std::vector<uint8_t> TimeWarpGaf()
{
    std::vector<FBitmap> Rings;
    for (int32_t Step = 1; Step <= 6; ++Step)
    {
        FCanvas Canvas(96, 96);
        const float Radius = 8.0f * static_cast<float>(Step);
        Canvas.FillCircle(48, 48, Radius, Colour(0x60A0FF));
        Canvas.FillCircle(48, 48, Radius - 3, Transparent);
        Rings.push_back(Canvas.Bitmap());
    }
    return AnimationGaf("ring", Rings, 6);
}
} // namespace

void AddExtras(FEntrySet& Entries)
{
    Entries.Add(StoryPictureEntry, CanvasToTga(TitlePicture(640, 480, "The story so far", 0x4060A0)));
    Entries.Add(TheEndPictureEntry, CanvasToTga(TitlePicture(640, 480, "The end", 0xC08040)));
    for (const std::string_view Code : LanguageCodes)
    {
        const bool bEnglish = Code == "en";
        Entries.AddText(fmt::format(fmt::runtime(StoryTextPattern), Code), bEnglish ? StoryEnglish : StorySecond);
        Entries.AddText(fmt::format(fmt::runtime(CreditsTextPattern), Code), Credits);
        Entries.AddText(fmt::format(fmt::runtime(TheEndTextPattern), Code), TheEnd);
        Entries.AddText(fmt::format(fmt::runtime(TheEndSecondTextPattern), Code), TheEndSecond);
    }
    Entries.Add(DarkZoneGafEntry, DarkZoneGaf());
    Entries.Add(TimeWarpGafEntry, TimeWarpGaf());
}
} // namespace DemoGame
