// A player's save as the real program makes it: standing on a saving plot
// writes a numbered session with its thumbnail, and the Load Game page shows
// that picture when the pointer is on the session.

#include "GameProcess.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"
#include "WindowWaits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace
{
using namespace std::chrono_literals;
using EndToEnd::EAfterInput;
using EndToEnd::ExpectPictureSoon;
using EndToEnd::FGameProcess;
using EndToEnd::PictureHeight;
using EndToEnd::PictureWidth;
using EndToEnd::WaitFor;

// Pixels that are not black where the page puts the hovered session's
// 224 x 168 thumbnail (at 8, 150 of the 640 x 480 screen), in a picture of
// the window at a quarter of the screen's size.
size_t LitThumbnailPixels(const std::vector<uint8_t>& Rgb)
{
    size_t Lit = 0;
    for (int Y = 150 / 4; Y < (150 + 168) / 4 && !Rgb.empty(); ++Y)
    {
        for (int X = 8 / 4; X < (8 + 224) / 4; ++X)
        {
            const size_t At = size_t(Y * PictureWidth + X) * 3;
            Lit += Rgb[At] + Rgb[At + 1] + Rgb[At + 2] > 48 ? 1 : 0;
        }
    }
    return Lit;
}

// The thumbnail of the first numbered slot of any player, once written.
std::optional<std::filesystem::path> NumberedThumbnail(const std::filesystem::path& Game)
{
    std::error_code Error;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Game / "session", Error))
    {
        if (Entry.path().parent_path().filename() == "s000" && Entry.path().extension() == ".tga")
        {
            return Entry.path();
        }
    }
    return std::nullopt;
}

TEST(SavedSessionRun, ASavingPlotWritesTheThumbnailThatTheLoadGamePageShows)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under xvfb-run";
    // The display never resets between tests: the pointer starts where a
    // fresh display puts it, away from any menu item.
    ASSERT_TRUE(EndToEnd::CentrePointer());
    Fixture::FTempFolder Scratch;
    const std::filesystem::path Game = Scratch / "Game";
    WriteDemoGameFolder(Game);
    // The craft starts on the saving zone of level 1.1; the cheats keep it
    // alive and able to pay.
    FGameProcess Process(Scratch.Path(), Scratch / "AppData",
                         {Game.string(), "--windowed", "--skipIntro", "--level", "1", "--start", "160,420", "--godMode",
                          "--infiniteMoney"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("underground\\t1u1: Level 1.1, ", 60s)) << Process.Error();
    // Fire closes a briefing, if the level has one; the save waits for it.
    ASSERT_TRUE(Process.Tap(Window, "space", EAfterInput::NextStepWaits));

    std::optional<std::filesystem::path> Thumbnail;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            Thumbnail = NumberedThumbnail(Game);
            std::error_code Error;
            return Thumbnail && std::filesystem::file_size(*Thumbnail, Error) == 75282u;
        },
        90s))
        << "no 224 x 168 thumbnail in s000\n"
        << Process.Error();

    // Pause, "End Game", "Yes": the main menu, then Load Game with the
    // pointer on the saved session.
    ASSERT_TRUE(Process.Tap(Window, "Escape", EAfterInput::NextStepWaits));
    ExpectPictureSoon(Process, Window, "SavedPause", 0.02, 30s);
    ASSERT_TRUE(Process.Click(Window, 300, 220));
    ASSERT_TRUE(Process.Click(Window, 320, 116, EAfterInput::NextStepWaits));
    ExpectPictureSoon(Process, Window, "SavedMainMenu", 0.02, 30s);
    ASSERT_TRUE(Process.Click(Window, 300, 159, EAfterInput::NextStepWaits));
    // The page puts the pointer on its first row when it opens: the pointer
    // goes back onto the saved session until its thumbnail shows.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            Process.Point(Window, 320, 55);
            return LitThumbnailPixels(Process.Picture(Window, PictureWidth, PictureHeight)) > 600;
        },
        30s))
        << "the Load Game page shows no thumbnail";
    ExpectPictureSoon(Process, Window, "LoadGameThumbnail", 0.03, 30s);
    EXPECT_FALSE(Process.Wait(0s)) << "the game ended on the Load Game page";
}
} // namespace
