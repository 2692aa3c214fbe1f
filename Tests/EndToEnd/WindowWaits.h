#pragma once

// Waiting on the game as a player would: for a condition, or for the window
// to show a reference picture, each with a generous limit.

#include "GameProcess.h"
#include "Render/ReferencePicture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace EndToEnd
{
using namespace std::chrono_literals;

template <typename FCondition>
bool WaitFor(FCondition Condition, std::chrono::seconds Limit)
{
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (!Condition())
    {
        if (std::chrono::steady_clock::now() >= End)
        {
            return false;
        }
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

// The window shows the reference picture Name within the allowed share,
// waited for as long as the limit allows (a page coming up, a level fading
// in). With TALOX_WRITE_REFERENCE set the picture of a few seconds later
// becomes the reference.
inline void ExpectPictureSoon(FGameProcess& Process, const std::string& Window, const char* Name, double AllowedShare,
                              std::chrono::seconds Limit)
{
    const std::filesystem::path Path =
        std::filesystem::path(TALOX_SOURCE_DIR) / "Tests/EndToEnd/Reference" / (std::string(Name) + ".png");
    const auto Start = std::chrono::steady_clock::now();
    const std::vector<uint8_t> Rgb = Process.WaitForPicture(
        Window, PictureWidth, PictureHeight,
        [&](const std::vector<uint8_t>& Candidate)
        {
            if (std::getenv("TALOX_WRITE_REFERENCE"))
            {
                return std::chrono::steady_clock::now() - Start > 5s;
            }
            const RenderTest::FReferenceComparison Result =
                RenderTest::CompareWithReferencePng(Path, Candidate, PictureWidth, PictureHeight);
            return Result.bLoaded && double(Result.Different) <= AllowedShare * double(Candidate.size());
        },
        Limit);
    ASSERT_FALSE(Rgb.empty()) << "no picture of the window";
    RenderTest::ExpectMatchesReference("Tests/EndToEnd/Reference", Name, Rgb, PictureWidth, PictureHeight,
                                       AllowedShare);
}

} // namespace EndToEnd
