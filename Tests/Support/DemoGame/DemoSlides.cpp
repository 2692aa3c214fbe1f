#include "Support/DemoGame/DemoSlides.h"

#include "Support/AviBuilder.h"
#include "Support/DemoGame/DemoPictures.h"
#include "Support/IntroEncoder.h"

#include <fmt/format.h>

#include <array>

namespace DemoGame
{
namespace
{
constexpr std::array<uint32_t, 4> SlideHues{0x2060C0, 0xC04020, 0x20A040, 0x8040C0};
// Slide 4 left out on purpose: the viewer passes over numbering gaps.
constexpr std::array<uint32_t, 4> SlideNumbers{1, 2, 3, 5};
} // namespace

void AddSlides(FEntrySet& Entries)
{
    for (size_t Index = 0; Index < SlideNumbers.size(); ++Index)
    {
        const FCanvas Slide =
            TitlePicture(400, 300, fmt::format("OpenTalox demo - slide {}", SlideNumbers[Index]), SlideHues[Index]);
        Entries.Add(fmt::format("slides\\slide-{:03}.tga", SlideNumbers[Index]), CanvasToTga(Slide));
    }
}

std::vector<uint8_t> IntroAviBytes()
{
    Fixture::FAviContent Content;
    Content.Width = 64;
    Content.Height = 48;
    for (int32_t Picture = 0; Picture < 8; ++Picture)
    {
        // A bright bar sweeping across a dark field, its colour turning.
        const Fixture::FIntroPlanes Planes = Fixture::MakeIntroPlanes(
            Content.Width, Content.Height,
            [Picture](uint32_t Plane, uint32_t X, uint32_t Y) -> int16_t
            {
                if (Plane == 0)
                {
                    const int32_t Bar = static_cast<int32_t>(X) - Picture * 8;
                    return static_cast<int16_t>(Bar >= 0 && Bar < 12 ? 90 : static_cast<int32_t>(Y) - 80);
                }
                return static_cast<int16_t>(Plane == 1 ? Picture * 6 - 24 : 20 - Picture * 5);
            });
        Content.Pictures.push_back(Fixture::EncodeIntroPicture(Planes));
    }
    // The last chunk is empty: the player shows the previous picture again.
    Content.Pictures.push_back({});
    // A silent MP3 track as long as the pictures, when the lame encoder is
    // there to make one; without it the film has no sound stream.
    Content.Audio = Fixture::MakeSilentMp3(Content.Pictures.size() * Content.MicrosecondsPerFrame / 1e6 + 0.2);
    return Fixture::BuildAvi(Content);
}
} // namespace DemoGame
