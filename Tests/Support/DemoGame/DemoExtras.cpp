#include "Support/DemoGame/DemoExtras.h"

#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/DemoGame/DemoPictures.h"
#include "Support/GafBuilder.h"

#include <fmt/format.h>

#include <cmath>

namespace DemoGame
{
namespace
{
constexpr std::string_view StoryEnglish = "The year is 2150. The Quazar towers rule the planet from deep below\n"
                                          "its crust, and their machines hunt every free soul left on the surface.\n"
                                          "\n"
                                          "You fly the Talox, the last armed craft of the resistance. Break into\n"
                                          "the towers one level at a time: find the keys, open the gates, ride\n"
                                          "the lifts down, and save your progress on the saving plots.\n"
                                          "\n"
                                          "This is the OpenTalox demo data: every picture, sound and level here\n"
                                          "is made by the project itself.";

constexpr std::string_view StorySecond = "En 2150, les tours Quazar gouvernent la planete depuis les profondeurs.\n"
                                         "Vous pilotez le Talox, dernier vaisseau arme de la resistance.\n"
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

constexpr std::string_view TheEnd = "The last tower has fallen.\n"
                                    "The Quazar machines fall silent, one after another.";
constexpr std::string_view TheEndSecond = "Thank you for playing the OpenTalox demo.";

// A soft-edged quarter of the darkness window: see-through in its corner,
// black towards the far edges; the game mirrors it into four.
std::vector<uint8_t> DarkZoneGaf()
{
    FCanvas Quarter(64, 64);
    for (int32_t Y = 0; Y < 64; ++Y)
    {
        for (int32_t X = 0; X < 64; ++X)
        {
            if (std::hypot(static_cast<float>(X), static_cast<float>(Y)) >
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
    Fixture::FGafBuilder Gaf;
    FGafAnimation Ring = Fixture::SimpleAnimation("ring", {1}, 6);
    Ring.Frames.clear();
    for (int32_t Step = 1; Step <= 6; ++Step)
    {
        FCanvas Canvas(96, 96);
        const float Radius = 8.0f * static_cast<float>(Step);
        Canvas.FillCircle(48, 48, Radius, Colour(0x60A0FF));
        Canvas.FillCircle(48, 48, Radius - 3, Transparent);
        FGafFrame Frame;
        Frame.Bitmap = Gaf.AddBitmap(Canvas.Bitmap());
        Frame.Duration = 6;
        Ring.Frames.push_back(Frame);
    }
    Gaf.AddAnimation(std::move(Ring));
    return Gaf.Build();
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
