#include "ScreenPictures.h"

#include "Render/ReferencePicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace EndToEnd
{
namespace
{
FScreen CropOf(const FScreen& Rgb, int Width, int Height, FScreenPart Part)
{
    FScreen Cut;
    if (Rgb.size() != size_t(Width) * size_t(Height) * 3)
    {
        return Cut;
    }
    for (int Y = Part.Top; Y < Part.Top + Part.Height; ++Y)
    {
        const auto Row = Rgb.begin() + std::ptrdiff_t((size_t(Y) * size_t(Width) + size_t(Part.Left)) * 3);
        Cut.insert(Cut.end(), Row, Row + std::ptrdiff_t(Part.Width) * 3);
    }
    return Cut;
}

// Pictures of the window at Width x Height until their Part matches the
// reference Name; a new reference is the part of a few seconds later.
void ExpectReferenceSoon(FGameProcess& Process, const std::string& Window, const char* Name, int Width, int Height,
                         FScreenPart Part, double AllowedShare, std::chrono::seconds Limit)
{
    const std::filesystem::path Path =
        std::filesystem::path(TALOX_SOURCE_DIR) / "Tests/EndToEnd/Reference" / (std::string(Name) + ".png");
    const auto Start = std::chrono::steady_clock::now();
    const FScreen Rgb = Process.WaitForPicture(
        Window, Width, Height,
        [&](const FScreen& Candidate)
        {
            if (std::getenv("TALOX_WRITE_REFERENCE"))
            {
                return std::chrono::steady_clock::now() - Start > std::chrono::seconds(5);
            }
            const FScreen Cut = CropOf(Candidate, Width, Height, Part);
            const RenderTest::FReferenceComparison Result =
                RenderTest::CompareWithReferencePng(Path, Cut, uint32_t(Part.Width), uint32_t(Part.Height));
            return Result.bLoaded && double(Result.Different) <= AllowedShare * double(Cut.size());
        },
        Limit);
    ASSERT_FALSE(Rgb.empty()) << "no picture of the window";
    RenderTest::ExpectMatchesReference("Tests/EndToEnd/Reference", Name, CropOf(Rgb, Width, Height, Part),
                                       uint32_t(Part.Width), uint32_t(Part.Height), AllowedShare);
}
} // namespace

FScreen Crop(const FScreen& Rgb, FScreenPart Part)
{
    return CropOf(Rgb, ScreenWidth, ScreenHeight, Part);
}

void ExpectPictureSoon(FGameProcess& Process, const std::string& Window, const char* Name, double AllowedShare,
                       std::chrono::seconds Limit)
{
    ExpectReferenceSoon(Process, Window, Name, PictureWidth, PictureHeight, {0, 0, PictureWidth, PictureHeight},
                        AllowedShare, Limit);
}

void ExpectScreenPartSoon(FGameProcess& Process, const std::string& Window, const char* Name, FScreenPart Part,
                          double AllowedShare, std::chrono::seconds Limit)
{
    ExpectReferenceSoon(Process, Window, Name, ScreenWidth, ScreenHeight, Part, AllowedShare, Limit);
}

void ExpectPageHeaderSoon(FGameProcess& Process, const std::string& Window, const char* Name,
                          std::chrono::seconds Limit)
{
    ExpectScreenPartSoon(Process, Window, Name, {0, 100, 265, 30}, 0.005, Limit);
}
} // namespace EndToEnd
