// How a game ends, as a player meets it on the demo folder: the craft
// destroyed, or the last level's lift taken; the closing screens, the score
// table written into the game folder and shown again from the Extras page.

#include "DemoFolderTest.h"
#include "GameProcess.h"
#include "Profile/Scores/ScoreTable.h"
#include "Render/ReferencePicture.h"
#include "ScreenPictures.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using EndToEnd::FGameProcess;
using EndToEnd::PictureHeight;
using EndToEnd::PictureWidth;
using FPicture = std::vector<uint8_t>;

bool Near(const FPicture& Rgb, int X, int Y, uint32_t Colour, int Tolerance = 24)
{
    const size_t Index = (size_t(Y) * PictureWidth + size_t(X)) * 3;
    for (int Channel = 0; Channel < 3; ++Channel)
    {
        const int Wanted = int(Colour >> (16 - 8 * Channel) & 0xFF);
        if (std::abs(int(Rgb[Index + size_t(Channel)]) - Wanted) > Tolerance)
        {
            return false;
        }
    }
    return true;
}

// Pixels of the box brighter than a dim grey in any channel.
int BrightPixels(const FPicture& Rgb, int Left, int Top, int Right, int Bottom)
{
    int Count = 0;
    for (int Y = Top; Y < Bottom; ++Y)
    {
        for (int X = Left; X < Right; ++X)
        {
            const size_t Index = (size_t(Y) * PictureWidth + size_t(X)) * 3;
            Count += Rgb[Index] > 0x50 || Rgb[Index + 1] > 0x50 || Rgb[Index + 2] > 0x50;
        }
    }
    return Count;
}

// The screens of the demo folder, told apart by a few of their pixels.
bool ShowsGameOver(const FPicture& Rgb)
{
    // A dark red panel in the middle of a black screen.
    return Near(Rgb, 80, 62, 0x400000) && Near(Rgb, 10, 10, 0) && Near(Rgb, 150, 110, 0);
}

bool ShowsScores(const FPicture& Rgb)
{
    // The table's dark violet background fills the screen; the menus' is a
    // step darker in red and blue.
    return Near(Rgb, 150, 110, 0x100818, 4) && Near(Rgb, 5, 100, 0x100818, 4);
}

bool ShowsEndPicture(const FPicture& Rgb)
{
    // The brown ground and the pale sun of the closing picture.
    return Near(Rgb, 80, 100, 0x312118) && Near(Rgb, 128, 20, 0xF7E7A5);
}

// Pixels of the box in the green of the failure screen's lines.
int GreenPixels(const FPicture& Rgb, int Left, int Top, int Right, int Bottom)
{
    int Count = 0;
    for (int Y = Top; Y < Bottom; ++Y)
    {
        for (int X = Left; X < Right; ++X)
        {
            const size_t Index = (size_t(Y) * PictureWidth + size_t(X)) * 3;
            Count += Rgb[Index] < 0x20 && Rgb[Index + 1] > 0x30 && Rgb[Index + 2] < 0x20;
        }
    }
    return Count;
}

bool ShowsFailureLines(const FPicture& Rgb)
{
    // Green lines on black, the third one typed out to its end.
    return Near(Rgb, 10, 10, 0, 8) && Near(Rgb, 150, 110, 0, 8) && GreenPixels(Rgb, 25, 23, 64, 25) > 20 &&
           GreenPixels(Rgb, 45, 43, 51, 45) > 3;
}

bool ShowsMenuBackground(const FPicture& Rgb)
{
    // The orange title over the dark grid.
    return Near(Rgb, 20, 8, 0xFFA542, 40) && Near(Rgb, 2, 60, 0x080810, 12);
}

// A page's header stands at the left, where the main menu has none.
bool ShowsPageHeader(const FPicture& Rgb)
{
    return BrightPixels(Rgb, 0, 27, 16, 33) > 3;
}

bool ShowsMainMenu(const FPicture& Rgb)
{
    return ShowsMenuBackground(Rgb) && !ShowsPageHeader(Rgb);
}

class GameEnd : public EndToEnd::FDemoFolderTest
{
protected:
    std::filesystem::path ScoreFile = Game / "qz.sco";

    static FPicture WaitFor(FGameProcess& Process, const std::string& Window, bool (*Shows)(const FPicture&),
                            std::chrono::seconds Limit)
    {
        return Process.WaitForPicture(Window, PictureWidth, PictureHeight, Shows, Limit);
    }

    // Waits for a picture that Shows tells and that matches the reference
    // Name (a page may write its last rows a few frames after its background
    // shows), and expects the match; the last picture taken.
    static FPicture ExpectReferenceSoon(FGameProcess& Process, const std::string& Window,
                                        const std::function<bool(const FPicture&)>& Shows, const char* Name,
                                        double AllowedShare, std::chrono::seconds Limit)
    {
        const auto Matches = [&](const FPicture& Rgb)
        { return Shows(Rgb) && EndToEnd::MatchesReference(Name, Rgb, PictureWidth, PictureHeight, AllowedShare); };
        const FPicture Rgb = Process.WaitForPicture(Window, PictureWidth, PictureHeight, Matches, Limit);
        EXPECT_FALSE(Rgb.empty()) << "no picture of the window";
        if (!Rgb.empty() && Shows(Rgb))
        {
            RenderTest::ExpectMatchesReference("Tests/EndToEnd/Reference", Name, Rgb, PictureWidth, PictureHeight,
                                               AllowedShare);
        }
        return Rgb;
    }

    // The screen keeps showing for a while without an input.
    static void ExpectStays(FGameProcess& Process, const std::string& Window, bool (*Shows)(const FPicture&),
                            std::chrono::seconds Span)
    {
        const auto End = std::chrono::steady_clock::now() + Span;
        while (std::chrono::steady_clock::now() < End)
        {
            ASSERT_TRUE(Shows(Process.Picture(Window, PictureWidth, PictureHeight))) << "the screen went by itself";
        }
    }

    FScoreTable ReadScoreFile() const
    {
        std::ifstream Stream(ScoreFile, std::ios::binary);
        const std::vector<uint8_t> Bytes{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
        EXPECT_EQ(Bytes.size(), ScoreFileSize);
        return DecodeScores(Bytes);
    }

    // Only the score file itself: it was written under another name and
    // renamed.
    void ExpectNoTemporaryFiles() const
    {
        for (const auto& Entry : std::filesystem::directory_iterator(Game))
        {
            EXPECT_EQ(Entry.path().filename().string().find(".tmp"), std::string::npos) << Entry.path();
        }
    }

    // The two closing pages over their picture, each until a key, then the
    // score table with the run entered.
    void ExpectClosingPagesThenScores(FGameProcess& Process, const std::string& Window) const
    {
        const FPicture First = ExpectReferenceSoon(Process, Window, ShowsEndPicture, "EndPageOne", 0.01, 60s);
        ASSERT_TRUE(ShowsEndPicture(First)) << "no closing page";
        ExpectStays(Process, Window, ShowsEndPicture, 6s);

        ASSERT_TRUE(Process.Tap(Window, "space"));
        const auto IsSecondPage = [&First](const FPicture& Rgb)
        {
            const auto Different = [&] { return !std::equal(Rgb.begin(), Rgb.end(), First.begin(), First.end()); };
            return ShowsEndPicture(Rgb) && Different();
        };
        const FPicture Second = ExpectReferenceSoon(Process, Window, IsSecondPage, "EndPageTwo", 0.01, 60s);
        ASSERT_TRUE(IsSecondPage(Second)) << "the second closing page did not follow the key";
        ExpectStays(Process, Window, ShowsEndPicture, 6s);
        EXPECT_FALSE(std::filesystem::exists(ScoreFile)) << "the score is entered after the closing pages";

        ASSERT_TRUE(Process.Tap(Window, "space"));
        ASSERT_TRUE(ShowsScores(WaitFor(Process, Window, ShowsScores, 60s)))
            << "no score table after the closing pages";
    }

    // From the main menu: Extras, then Scores, each clicked once its page
    // shows.
    static FPicture OpenScoresFromExtras(FGameProcess& Process, const std::string& Window)
    {
        EXPECT_TRUE(ShowsMainMenu(WaitFor(Process, Window, ShowsMainMenu, 60s))) << "the main menu did not show";
        EXPECT_TRUE(Process.Click(Window, 300, 270));
        EndToEnd::ExpectPageHeaderSoon(Process, Window, "ExtrasPageHeader", 30s);
        EXPECT_TRUE(Process.Click(Window, 300, 88));
        return WaitFor(Process, Window, ShowsScores, 30s);
    }
};

// Left at the start of level 1.3 without god mode, beside its turret, the
// craft is destroyed: the game-over picture, then the score table with the
// run entered and marked, written into the game folder; the main menu's
// Extras page shows it again.
TEST_F(GameEnd, ADestroyedCraftEndsTheGameWithTheGameOverPictureAndTheScoreTable)
{
    FGameProcess Process(Scratch.Path(), AppData, {Game.string(), "--windowed", "--skipIntro", "--level", "1.3"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("cave\\t1c2: Level 1.3, ", 60s)) << Process.Error();
    // The turret's shells take the craft's energy wherever they push it, not
    // the mobile enemies of other levels, whose chase a loaded machine steps
    // differently; the game-over picture follows the ten-second countdown of
    // its destruction.
    const auto Destroyed = [&Process]
    {
        const std::string Output = Process.Output();
        return Output.find("Energy 0,") != std::string::npos || Output.find("Energy -") != std::string::npos;
    };
    const auto Limit = std::chrono::steady_clock::now() + 180s;
    while (!Destroyed() && std::chrono::steady_clock::now() < Limit)
    {
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(Destroyed()) << Process.Output();
    const FPicture GameOver = ExpectReferenceSoon(Process, Window, ShowsGameOver, "GameOver", 0.01, 60s);
    ASSERT_TRUE(ShowsGameOver(GameOver)) << "no game-over picture";

    // The picture gives way to the score table by itself within five seconds.
    const FPicture Entry = ExpectReferenceSoon(Process, Window, ShowsScores, "ScoreEntry", 0.01, 60s);
    ASSERT_TRUE(ShowsScores(Entry)) << "no score table after the game-over picture";
    ASSERT_TRUE(std::filesystem::exists(ScoreFile));
    const FScoreTable Table = ReadScoreFile();
    EXPECT_EQ(Table[0].Values[ScoreTower], 1u);
    EXPECT_EQ(Table[0].Values[ScoreLevel], 3u);
    EXPECT_EQ(Table[0].NameText(), "Pilot");
    EXPECT_TRUE(Table[1].IsEmpty());
    ExpectNoTemporaryFiles();

    // A key leaves the table for the main menu; Extras, Scores shows the
    // same row without the new run's mark.
    ASSERT_TRUE(Process.Tap(Window, "space"));
    ASSERT_TRUE(ShowsScores(OpenScoresFromExtras(Process, Window)));
    const FPicture Shown = ExpectReferenceSoon(Process, Window, ShowsScores, "ExtrasScores", 0.01, 30s);
    // The bar over rank 1 brightens the background behind the row.
    EXPECT_TRUE(Near(Entry, 5, 27, 0x201030, 8));
    EXPECT_TRUE(Near(Shown, 5, 27, 0x100818, 8));
}

// The lift of the last level ends the campaign: the two closing pages over
// their picture, each until a key, then the score table with the run.
TEST_F(GameEnd, TheLastLevelsLiftShowsBothClosingPagesAndTheScoreTable)
{
    FGameProcess Process(
        Scratch.Path(), AppData,
        {Game.string(), "--windowed", "--skipIntro", "--level", "3.11", "--start", "640,860", "--godMode"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("cpu\\t3p2: Level 3.11, ", 60s)) << Process.Error();
    ASSERT_NO_FATAL_FAILURE(ExpectClosingPagesThenScores(Process, Window));
    const FScoreTable Table = ReadScoreFile();
    EXPECT_EQ(Table[0].Values[ScoreTower], 3u);
    EXPECT_EQ(Table[0].Values[ScoreLevel], 11u);
    EXPECT_EQ(Table[0].NameText(), "Pilot");

    ASSERT_TRUE(Process.Tap(Window, "space"));
    EXPECT_TRUE(ShowsMainMenu(WaitFor(Process, Window, ShowsMainMenu, 60s)))
        << "the main menu did not follow the score table";
}
// The left button is let go however the test ends: the display is shared
// with the tests that follow.
struct FReleaseButtonAtExit
{
    FReleaseButtonAtExit() = default;
    FReleaseButtonAtExit(const FReleaseButtonAtExit&) = delete;
    FReleaseButtonAtExit& operator=(const FReleaseButtonAtExit&) = delete;
    ~FReleaseButtonAtExit() { FGameProcess::ReleaseButton(); }
};

// Destroying the final computer of the last level wins the game: the
// failure screen of the fallen network, which goes by itself, then the two
// closing pages and the score table with the run.
TEST_F(GameEnd, DestroyingTheFinalComputerShowsTheFailureScreenThenTheClosingPagesAndTheScoreTable)
{
    // Up and to the right of the final computer, so that the craft's
    // starting direction (down and to the left) points at it.
    FGameProcess Process(Scratch.Path(), AppData,
                         {Game.string(), "--windowed", "--skipIntro", "--level", "3.11", "--start", "1064,168",
                          "--godMode", "--infiniteAmmo"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("cpu\\t3p2: Level 3.11, ", 60s)) << Process.Error();

    // The left button fires. The pointer lies in the craft's direction too
    // (the camera stops at the level's right edge: the craft shows at 424,
    // 168), so that the craft keeps its aim when it follows the pointer.
    // The computer takes damage only while its orbiters leave it open, two
    // seconds of every twelve.
    const FReleaseButtonAtExit Release;
    ASSERT_TRUE(Process.HoldButton(Window, 224, 268));
    const FPicture Failure = ExpectReferenceSoon(Process, Window, ShowsFailureLines, "NetworkFailure", 0.01, 240s);
    ASSERT_TRUE(ShowsFailureLines(Failure)) << "no failure screen after the final computer\n" << Process.Output();
    // The button went down before the screen began: it is no new key.
    ASSERT_TRUE(FGameProcess::ReleaseButton());

    ASSERT_NO_FATAL_FAILURE(ExpectClosingPagesThenScores(Process, Window));
    const FScoreTable Table = ReadScoreFile();
    EXPECT_EQ(Table[0].Values[ScoreTower], 3u);
    EXPECT_EQ(Table[0].Values[ScoreLevel], 11u);
    EXPECT_GE(Table[0].Values[ScoreKilled], 1u);
    EXPECT_GE(Table[0].Values[ScoreShots], 1u);
    EXPECT_EQ(Table[0].NameText(), "Pilot");
}
} // namespace
