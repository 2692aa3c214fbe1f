// The whole program as a player meets it: the folder given once, the main
// menu, leaving through its question, and the remembered folder on the next
// run.

#include "DemoFolderTest.h"
#include "GameProcess.h"
#include "MenuSteps.h"
#include "ScreenPictures.h"
#include "Support/ArchiveBuilder.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using EndToEnd::ExpectPictureSoon;
using EndToEnd::FGameProcess;
using EndToEnd::ScreenHeight;
using EndToEnd::ScreenWidth;

// The briefing's first line, its title, cut from the screen.
constexpr EndToEnd::FScreenPart BriefingTitle{60, 62, 280, 22};

// The share of the view, where the briefing writes its lines over its dark
// blue backdrop, that shows the brown ground of level 1.
double GroundShare(const std::vector<uint8_t>& Rgb)
{
    if (Rgb.size() != size_t(ScreenWidth) * ScreenHeight * 3)
    {
        return 0.0;
    }
    int Ground = 0;
    int All = 0;
    for (int Y = 62; Y < 360; ++Y)
    {
        for (int X = 60; X < 500; ++X)
        {
            const uint8_t* Pixel = &Rgb[(size_t(Y) * ScreenWidth + size_t(X)) * 3];
            Ground += Pixel[0] >= 0x30 && Pixel[0] > Pixel[2] + 8 ? 1 : 0;
            ++All;
        }
    }
    return double(Ground) / double(All);
}

class GameRun : public EndToEnd::FDemoFolderTest
{
protected:
    std::filesystem::path Remembered = AppData / "OpenTalox" / "game-folder.txt";

    static std::string ReadText(const std::filesystem::path& Path)
    {
        std::ifstream Stream(Path, std::ios::binary);
        return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
    }

    // Starts the game, waits for its window and leaves through the main
    // menu's question: Escape asks "Exit Now ?", a click answers "Yes, bye.".
    void PlayAndExit(const std::vector<std::string>& Arguments)
    {
        FGameProcess Process(Scratch.Path(), AppData, Arguments);
        const std::string Window = Process.WaitForWindow(60s);
        ASSERT_FALSE(Window.empty()) << Process.Error();
        ASSERT_TRUE(Process.WaitForOutput("Debug level 1: ", 60s)) << Process.Error();
        // A key pressed before the menu runs would be lost: the menu is
        // waited for by its picture.
        ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "MainMenu", 0.05, 60s));
        ASSERT_NO_FATAL_FAILURE(EndToEnd::ExitThroughQuestion(Process, Window));
        EXPECT_NE(Process.Output().find("qz-data.rsc: "), std::string::npos) << Process.Output();
        EXPECT_NE(Process.Output().find("Debug level 1: "), std::string::npos);
    }
};

TEST_F(GameRun, AFolderGivenOnceIsRememberedAndOpensTheNextRunWithoutArguments)
{
    PlayAndExit({Game.string(), "--windowed", "--skipIntro"});
    EXPECT_EQ(ReadText(Remembered), (Game / "qz-data.rsc").string() + "\n");
    const auto Written = std::filesystem::last_write_time(Remembered);

    PlayAndExit({"--windowed", "--skipIntro"});
    EXPECT_EQ(std::filesystem::last_write_time(Remembered), Written) << "a remembered folder is not written again";
}

TEST_F(GameRun, ANewGameBriefsLevelOneAndThePauseMenuEndsItBackToTheMenu)
{
    // God mode: no enemy ends the level before the pause does.
    FGameProcess Process(Scratch.Path(), AppData, {Game.string(), "--windowed", "--skipIntro", "--godMode"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("Debug level 1: ", 60s)) << Process.Error();
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "MainMenu", 0.05, 60s));
    ASSERT_TRUE(Process.Click(Window, 300, 122));
    ASSERT_TRUE(Process.WaitForOutput("underground\\t1u1: Level 1.1, ", 60s)) << Process.Error();
    // A new game opens with level 1's briefing over its backdrop, written
    // out letter by letter from its title.
    ASSERT_NO_FATAL_FAILURE(
        EndToEnd::ExpectScreenPartSoon(Process, Window, "BriefingTitle", BriefingTitle, 0.01, 120s));
    const std::vector<uint8_t> Briefing = Process.Picture(Window, ScreenWidth, ScreenHeight);
    ASSERT_FALSE(Briefing.empty()) << "no picture of the window";
    EXPECT_LT(GroundShare(Briefing), 0.01) << "the level shows through";
    // Fire closes it, written out or not, and the level's ground fills the
    // view.
    ASSERT_TRUE(Process.Click(Window, 320, 240));
    const auto ShowsLevel = [](const std::vector<uint8_t>& Rgb) { return GroundShare(Rgb) > 0.5; };
    ASSERT_TRUE(ShowsLevel(Process.WaitForPicture(Window, ScreenWidth, ScreenHeight, ShowsLevel, 30s)))
        << "fire left the briefing up";
    // Escape pauses; "End Game", then "Yes" to "End this Game ?": back on
    // the main menu, the game is left.
    ASSERT_NO_FATAL_FAILURE(EndToEnd::OpenPauseMenu(Process, Window));
    ASSERT_TRUE(Process.Click(Window, 300, 220));
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "EndGameQuestion", EndToEnd::MenuPageShare, 30s));
    ASSERT_TRUE(Process.Click(Window, 320, 116));
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "SavedMainMenu", EndToEnd::MenuPageShare, 60s));
    ASSERT_NO_FATAL_FAILURE(EndToEnd::ExitThroughQuestion(Process, Window));
}

// The lift of level 1 takes the player down to level 2. The player is put
// on the lift with the command line's start position; god mode keeps the
// enemies from ending the level first.
TEST_F(GameRun, TheLiftOfLevelOneTakesThePlayerToLevelTwo)
{
    FGameProcess Process(
        Scratch.Path(), AppData,
        {Game.string(), "--windowed", "--skipIntro", "--level", "1", "--start", "640,860", "--godMode"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("underground\\t1u1: Level 1.1, ", 60s)) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("cave\\t1c1: Level 1.2, ", 60s)) << Process.Output();
    // Past the level's fade-in: the view of the craft at its start, the
    // panels and the radar; the enemies' moves stay within the tolerance.
    ExpectPictureSoon(Process, Window, "LevelTwo", 0.12, 60s);
    EXPECT_FALSE(Process.Wait(0s)) << "the game ended in level 2";
}

// With the co-op dummy the rules of several crafts hold. The player stands
// on the lift of level 1 and the dummy beside it, inside the lift too: the
// lift takes both down to level 2.
TEST_F(GameRun, WithTheCoopDummyBothCraftsOnTheLiftTakeItDown)
{
    FGameProcess Process(
        Scratch.Path(), AppData,
        {Game.string(), "--windowed", "--skipIntro", "--level", "1", "--start", "640,860", "--coopDummy", "--godMode"});
    ASSERT_FALSE(Process.WaitForWindow(60s).empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("underground\\t1u1: Level 1.1, ", 60s)) << Process.Error();
    EXPECT_TRUE(Process.WaitForOutput("cave\\t1c1: Level 1.2, ", 90s)) << Process.Output();
}

// With the co-op dummy a craft out of energy goes down instead of blowing
// up, and the dummy beside it brings it back. The player waits in the line of
// fire of the turret of level 1, nearer to it than the dummy.
TEST_F(GameRun, WithTheCoopDummyACraftOutOfEnergyGoesDownAndComesBack)
{
    FGameProcess Process(
        Scratch.Path(), AppData,
        {Game.string(), "--windowed", "--skipIntro", "--level", "1", "--start", "1110,350", "--coopDummy"});
    ASSERT_FALSE(Process.WaitForWindow(60s).empty()) << Process.Error();
    // The figures line of the player's craft after each change: energy at 0
    // or below, then above 0 again.
    const auto DownThenBack = [&]
    {
        bool bDown = false;
        std::istringstream Lines(Process.Output());
        for (std::string Line; std::getline(Lines, Line);)
        {
            float Energy = 0.0f;
            if (std::sscanf(Line.c_str(), "Energy %f,", &Energy) != 1)
            {
                continue;
            }
            if (bDown && Energy > 0.0f)
            {
                return true;
            }
            bDown = bDown || Energy <= 0.0f;
        }
        return false;
    };
    const auto End = std::chrono::steady_clock::now() + 180s;
    while (!DownThenBack() && std::chrono::steady_clock::now() < End && !Process.Wait(0s))
    {
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(DownThenBack()) << Process.Output();
}

// Left alone on the main menu for 30 seconds, the game plays the intro and
// then the recorded demo.
TEST_F(GameRun, LeftIdleTheMainMenuPlaysTheDemo)
{
    FGameProcess Process(Scratch.Path(), AppData, {Game.string(), "--windowed", "--skipIntro"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("Debug level 1: ", 60s)) << Process.Error();
    const auto MenuStarted = std::chrono::steady_clock::now();
    ExpectPictureSoon(Process, Window, "MainMenu", 0.05, 20s);
    EXPECT_EQ(Process.Output().find("cave\\demo: "), std::string::npos) << "the demo started at once";
    ASSERT_TRUE(Process.WaitForOutput("cave\\demo: ", 150s)) << Process.Output();
    EXPECT_GE(std::chrono::steady_clock::now() - MenuStarted, 29s) << "the menu waits 30 s before the demo";
}

TEST_F(GameRun, AnArchiveThatIsNoGamesIsRefusedBeforeAnyWindowAndNotRemembered)
{
    std::filesystem::create_directories(Scratch / "Bad");
    Fixture::FArchiveBuilder().Add("QZCONF.TXT", "settings\n").Write(Scratch / "Bad" / "qz-data.rsc");
    FGameProcess Bad(Scratch.Path(), AppData, {(Scratch / "Bad").string(), "--windowed"});
    EXPECT_EQ(Bad.Wait(30s), 1);
    EXPECT_EQ(Bad.Error(), "qz-data.rsc is unreadable: QZCONF.TXT missing or corrupt\n");
    EXPECT_FALSE(std::filesystem::exists(Remembered));
}
} // namespace
