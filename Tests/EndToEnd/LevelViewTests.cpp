// What a level shows beyond the player's own flight: the recorded demo with
// its weapon and map presses, and the free camera of a level without a
// player.

#include "DemoFolderTest.h"
#include "Flow/Level/Demo/DemoRecording.h"
#include "Flow/Level/Demo/DemoReplay.h"
#include "GameProcess.h"
#include "HeldKey.h"
#include "Resources/Archive/ResourceArchive.h"
#include "ScreenPictures.h"
#include "Support/DemoGame/DemoGameEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using EndToEnd::ExpectPictureSoon;
using EndToEnd::FGameProcess;
using EndToEnd::FHeldKey;

class LevelView : public EndToEnd::FDemoFolderTest
{
protected:
    // The world time of the recording's first record that holds the input
    // bit, counted from the recording's start.
    std::chrono::milliseconds RecordedPressAt(uint32_t Bit) const
    {
        FResourceArchive Archive;
        EXPECT_TRUE(Archive.Open(Game / DemoGame::DataArchiveFile));
        const auto Records = LoadDemoRecording(Archive);
        EXPECT_TRUE(Records.has_value());
        if (!Records)
        {
            return {};
        }
        const auto Press =
            std::ranges::find_if(*Records, [Bit](const FDemoRecord& Record) { return (Record.Input & Bit) != 0; });
        EXPECT_NE(Press, Records->end());
        return Press == Records->end() ? std::chrono::milliseconds{}
                                       : std::chrono::milliseconds(Press->Time - Records->front().Time);
    }
};

// The panel's weapon icon, at (view width - 61, 70) and 56 x 24 units: its
// top and bottom rows, below and above the name written on it, in the
// picture of 160 x 120 pixels (four units a pixel).
bool ShowsWeaponIcon(const std::vector<uint8_t>& Rgb, uint32_t Colour)
{
    if (Rgb.size() < size_t(EndToEnd::PictureWidth) * EndToEnd::PictureHeight * 3)
    {
        return false;
    }
    int Matching = 0;
    for (const int Y : {18, 22})
    {
        for (int X = 146; X < 157; ++X)
        {
            const uint8_t* Pixel = &Rgb[(size_t(Y) * EndToEnd::PictureWidth + size_t(X)) * 3];
            bool bNear = true;
            for (int Channel = 0; Channel < 3; ++Channel)
            {
                bNear = bNear && std::abs(int(Pixel[Channel]) - int((Colour >> (16 - 8 * Channel)) & 0xFF)) <= 24;
            }
            Matching += bNear;
        }
    }
    return Matching >= 20;
}

// A reference is taken five seconds after it is asked for: asked for this
// long after the level began, it shows the level Offset after its start.
void WaitToWriteReference(std::chrono::steady_clock::time_point Start, std::chrono::milliseconds Offset)
{
    if (std::getenv("TALOX_WRITE_REFERENCE"))
    {
        std::this_thread::sleep_until(Start + Offset - 5s);
    }
}

// Extras, Demo: the demo flies its route, picks weapon 2 (the panel shows
// its green icon in place of weapon 1's grey one) and then opens the map with
// the cash it collected on the way, with the craft, the saving plot and the
// lift marked; it closes the map again, and its last record ends it back on
// the main menu.
TEST_F(LevelView, TheDemoFromExtrasShowsItsRecordedWeaponAndThenTheMapAndEndsItself)
{
    const std::chrono::milliseconds WeaponAt = RecordedPressAt(DemoInput::FirstWeapon << 1);
    const std::chrono::milliseconds MapAt = RecordedPressAt(DemoInput::Map);
    ASSERT_GE(MapAt - WeaponAt, 5s) << "each press stands a while";
    FGameProcess Process(Scratch.Path(), AppData, {Game.string(), "--windowed", "--skipIntro"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "MainMenu", 0.05, 60s));
    // The main menu's Extras and the Extras page's Demo stand at the same
    // place: the pointer stays there while the Extras page opens.
    ASSERT_TRUE(Process.Click(Window, 300, 268));
    ASSERT_NO_FATAL_FAILURE(EndToEnd::ExpectPageHeaderSoon(Process, Window, "ExtrasPageHeader", 30s));
    ASSERT_TRUE(Process.Click(Window, 300, 268));
    ASSERT_TRUE(Process.WaitForOutput("cave\\demo: ", 60s)) << Process.Output();
    const auto Start = std::chrono::steady_clock::now();
    const std::vector<uint8_t> Armed = Process.WaitForPicture(
        Window, EndToEnd::PictureWidth, EndToEnd::PictureHeight,
        [](const std::vector<uint8_t>& Rgb) { return ShowsWeaponIcon(Rgb, 0x406020); }, 60s);
    ASSERT_TRUE(ShowsWeaponIcon(Armed, 0x406020)) << "weapon 2's icon never showed";
    WaitToWriteReference(Start, MapAt + 3s);
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "DemoMap", 0.04, 60s));
    // The menu lights the line under the pointer: it is put back where the
    // main menu's reference has it.
    ASSERT_TRUE(EndToEnd::CentrePointer());
    ExpectPictureSoon(Process, Window, "MainMenu", 0.05, 60s);
    // Not by way of a craft shot down and the failure picture: the game
    // writes the craft's energy whenever its figures change.
    const std::string Output = Process.Output();
    EXPECT_EQ(Output.find("Energy 0,"), std::string::npos) << Output;
    EXPECT_EQ(Output.find("Energy -"), std::string::npos) << Output;
}

// A level without a player start shows its whole ground through the free
// camera: each arrow key, held, moves the view to that side of the level,
// where it stops at the edge.
TEST_F(LevelView, TheArrowKeysMoveTheFreeCameraOfALevelWithoutAPlayer)
{
    FGameProcess Process(Scratch.Path(), AppData,
                         {Game.string(), "--windowed", "--skipIntro", "--level", "cave\\tour"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("cave\\tour: Tour of the caves, ", 60s)) << Process.Error();
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "TourTopLeft", 0.03, 60s));
    // Each arrow key is held until the view stands at that side of the level:
    // a loaded machine runs the game slower than real time.
    const std::pair<const char*, const char*> Moves[] = {
        {"Right", "TourTopRight"}, {"Down", "TourBottomRight"}, {"Left", "TourBottomLeft"}, {"Up", "TourTopLeft"}};
    for (const auto& [Key, Reference] : Moves)
    {
        SCOPED_TRACE(Key);
        const FHeldKey Held(Process, Window, Key);
        ASSERT_TRUE(Held.IsHeld());
        ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, Reference, 0.03, 60s));
    }
}
} // namespace
