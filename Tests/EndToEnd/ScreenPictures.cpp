/*
 * Holds pictures of the game window, or parts of them, against PNG references in
 * Tests/EndToEnd/Reference. ExpectPictureSoon, ExpectScreenPartSoon and ExpectPageHeaderSoon all
 * lead into ExpectReferenceSoon. It polls the window through WaitForPicture until MatchesReference
 * accepts a cut or the limit passes, then runs the gtest expectation on the last cut. When that
 * cut is off, WhereDifferent lists its differing rows in the failure and has KeepFailedPicture
 * save it. Pictures are packed RGB, three bytes a pixel, row after row.
 */
#include "ScreenPictures.h"

#include "Render/ReferencePicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace EndToEnd
{
namespace
{
FScreen CropOf(const FScreen& Rgb, int Width, int Height, FScreenPart Part)
{
    FScreen Cut;
    // A picture of any other size yields an empty cut, which callers read as no picture at all.
    if (Rgb.size() != size_t(Width) * size_t(Height) * 3)
    {
        return Cut;
    }
    for (int Y = Part.Top; Y < Part.Top + Part.Height; ++Y)
    {
        // Start of row Y's part: a 640-wide picture with Part.Left 10 and Y 2 starts at byte (2 *
        // 640 + 10) * 3 = 3870.
        const auto Row = Rgb.begin() + std::ptrdiff_t((size_t(Y) * size_t(Width) + size_t(Part.Left)) * 3);
        Cut.insert(Cut.end(), Row, Row + std::ptrdiff_t(Part.Width) * 3);
    }
    return Cut;
}

// Where a picture that does not match its reference differs from it, said
// in the failure so that a run elsewhere shows what the window held; with
// TALOX_FAILED_PICTURES naming a folder, the picture is written there too.
std::string WhereDifferent(const std::filesystem::path& Reference, const char* Name, const FScreen& Cut, int Width,
                           int Height)
{
    int StoredWidth = 0;
    int StoredHeight = 0;
    int Channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> Stored(
        stbi_load(Reference.c_str(), &StoredWidth, &StoredHeight, &Channels, 3), stbi_image_free);
    // The reference is loaded as three channels so that its bytes line up with the cut's, index
    // for index.
    if (Stored == nullptr || StoredWidth != Width || StoredHeight != Height || Cut.size() != size_t(Width * Height * 3))
    {
        return "no comparable reference";
    }
    KeepFailedPicture(Name, Cut, Width, Height);
    // Each row with pixels off, as row(count of pixels off) at columns
    // first..last.
    std::string Rows;
    for (int Y = 0; Y < Height; ++Y)
    {
        // First and Last stay -1 until a pixel in the row is off; Count alone decides whether the
        // row is reported.
        int Count = 0, First = -1, Last = -1;
        for (int X = 0; X < Width; ++X)
        {
            const size_t At = (size_t(Y) * size_t(Width) + size_t(X)) * 3;
            bool bOff = false;
            for (size_t Channel = At; Channel < At + 3; ++Channel)
            {
                bOff |= RenderTest::ChannelOff(Cut[Channel], Stored.get()[Channel]);
            }
            if (bOff)
            {
                // A pixel counts as off when any one of its three channels is, so off pixels at
                // columns 3, 7 and 9 of row 5 read " 5(3) at 3..9".
                First = First < 0 ? X : First;
                Last = X;
                ++Count;
            }
        }
        if (Count > 0)
        {
            Rows += " " + std::to_string(Y) + "(" + std::to_string(Count) + ") at " + std::to_string(First) + ".." +
                    std::to_string(Last);
        }
    }
    return "rows off of the " + std::to_string(Width) + " x " + std::to_string(Height) + " picture:" + Rows;
}

// Pictures of the Part of the window's picture at Width x Height until it
// matches the reference Name; a new reference is the part of a few seconds
// later.
void ExpectReferenceSoon(FGameProcess& Process, const std::string& Window, const char* Name, int Width, int Height,
                         FScreenPart Part, double AllowedShare, std::chrono::seconds Limit)
{
    const std::filesystem::path Path =
        std::filesystem::path(TALOX_SOURCE_DIR) / "Tests/EndToEnd/Reference" / (std::string(Name) + ".png");
    const auto Start = std::chrono::steady_clock::now();
    const FScreen Cut = Process.WaitForPicture(
        Window, Width, Height, Part,
        [&](const FScreen& Candidate)
        {
            if (std::getenv("TALOX_WRITE_REFERENCE"))
            {
                // While writing references, the first five seconds of pictures are passed over so
                // that a fading page has settled before its cut is kept.
                return std::chrono::steady_clock::now() - Start > std::chrono::seconds(5);
            }
            return MatchesReference(Name, Candidate, Part.Width, Part.Height, AllowedShare);
        },
        Limit);
    ASSERT_FALSE(Cut.empty()) << "no picture of the window";
    // The cut is compared again so that the costly account of differences is built, and a failed
    // picture written, only when the expectation below will fail.
    const bool bOff = !MatchesReference(Name, Cut, Part.Width, Part.Height, AllowedShare);
    // SCOPED_TRACE attaches its text to any failure reported in this scope, including the one from
    // ExpectMatchesReference.
    SCOPED_TRACE(bOff ? WhereDifferent(Path, Name, Cut, Part.Width, Part.Height) : std::string());
    RenderTest::ExpectMatchesReference("Tests/EndToEnd/Reference", Name, Cut, uint32_t(Part.Width),
                                       uint32_t(Part.Height), AllowedShare);
}
} // namespace

void KeepFailedPicture(const char* Name, const FScreen& Rgb, int Width, int Height)
{
    const char* Folder = std::getenv("TALOX_FAILED_PICTURES");
    // Nothing is written when the size does not match Width x Height, so a short or empty picture
    // cannot be read past its end.
    if (Folder != nullptr && Rgb.size() == size_t(Width) * size_t(Height) * 3)
    {
        const std::filesystem::path Written = std::filesystem::path(Folder) / (std::string(Name) + ".png");
        stbi_write_png(Written.c_str(), Width, Height, 3, Rgb.data(), Width * 3);
    }
}

bool MatchesReference(const char* Name, const FScreen& Rgb, int Width, int Height, double AllowedShare)
{
    const std::filesystem::path Path =
        std::filesystem::path(TALOX_SOURCE_DIR) / "Tests/EndToEnd/Reference" / (std::string(Name) + ".png");
    const RenderTest::FReferenceComparison Result =
        RenderTest::CompareWithReferencePng(Path, Rgb, uint32_t(Width), uint32_t(Height));
    // The share counts channels, not pixels: a 265 x 30 header has 23850 channels, and at 0.005 up
    // to 119 of them may differ.
    return Result.bWritten || (Result.bLoaded && double(Result.Different) <= AllowedShare * double(Rgb.size()));
}

FScreen Crop(const FScreen& Rgb, FScreenPart Part)
{
    return CropOf(Rgb, ScreenWidth, ScreenHeight, Part);
}

FScreen Crop(const FScreen& Rgb, int Width, int Height, FScreenPart Part)
{
    return CropOf(Rgb, Width, Height, Part);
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
    // The header band, rows 100 to 129 and the first 265 columns, stays left of the page's rows
    // and of any pointer on them.
    ExpectScreenPartSoon(Process, Window, Name, {0, 100, 265, 30}, 0.005, Limit);
}
} // namespace EndToEnd
