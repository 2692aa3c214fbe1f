// The options as a player changes them, on the main menu before a game and
// in the pause menu during a level: the level shows the new display
// switches and answers to the new keys at once, and the briefing names the
// keys the player bound.

#include "DemoFolderTest.h"
#include "GameProcess.h"
#include "HeldKey.h"
#include "MenuSteps.h"
#include "ScreenPictures.h"
#include "WindowWaits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{
using namespace std::chrono_literals;
using EndToEnd::ExpectPictureSoon;
using EndToEnd::ExpectScreenPartSoon;
using EndToEnd::FGameProcess;
using EndToEnd::FHeldKey;
using EndToEnd::FScreenPart;
using EndToEnd::ScreenHeight;
using EndToEnd::ScreenWidth;
using EndToEnd::WaitFor;
using FPicture = std::vector<uint8_t>;

double DarkShare(const FPicture& Rgb, int Left, int Top, int Right, int Bottom)
{
    int Dark = 0;
    for (int Y = Top; Y < Bottom; ++Y)
    {
        for (int X = Left; X < Right; ++X)
        {
            const size_t At = (size_t(Y) * ScreenWidth + size_t(X)) * 3;
            Dark += Rgb[At] < 0x20 && Rgb[At + 1] < 0x20 && Rgb[At + 2] < 0x20 ? 1 : 0;
        }
    }
    return double(Dark) / double((Right - Left) * (Bottom - Top));
}

// The level drawn in the view: its ground, which a window that shows nothing
// yet has not.
bool ShowsLevelView(const FPicture& Rgb)
{
    return !Rgb.empty() && DarkShare(Rgb, 140, 100, 400, 300) < 0.5;
}

// The TV borders black out the screen's edges: the top edge between the
// cash panel and the gauges, and the left edge above the radar, round the
// level's view. Without them the level's walls reach the edges.
bool ShowsTvBorders(const FPicture& Rgb)
{
    return ShowsLevelView(Rgb) && DarkShare(Rgb, 140, 0, 210, 4) > 0.9 && DarkShare(Rgb, 0, 100, 4, 300) > 0.9;
}

bool ShowsNoTvBorders(const FPicture& Rgb)
{
    return !Rgb.empty() && DarkShare(Rgb, 140, 0, 210, 4) < 0.5 && DarkShare(Rgb, 0, 100, 4, 300) < 0.5;
}

// The briefing's keyboard line for Fire ("Keys : ..."), cut from the screen.
constexpr FScreenPart FireKeys{60, 187, 280, 22};

// The ammunition count at the top right of the panel.
constexpr FScreenPart AmmoReadout{520, 0, 60, 12};

// The TV borders value on the custom details page, right of the pointer that
// chose it: the word alone, since a crop of the whole row matched "ON" within
// its tolerance as well as "OFF"; the help that a key capture shows while it
// waits; the key page's name for the Fire key, right of the pointer that
// chose its row, which alone tells the page after the capture from the page
// before it.
constexpr FScreenPart TvBordersValue{380, 238, 32, 12};
constexpr FScreenPart CaptureHelp{400, 340, 240, 60};
constexpr FScreenPart FireKeyName{350, 62, 120, 18};

// Each click or key waits for the page it is meant for, told by its header.
void ExpectPage(FGameProcess& Process, const std::string& Window, const char* Header)
{
    EndToEnd::ExpectPageHeaderSoon(Process, Window, Header, 30s);
}

class OptionsRun : public EndToEnd::FDemoFolderTest
{
protected:
    static FPicture Screen(FGameProcess& Process, const std::string& Window)
    {
        return Process.Picture(Window, ScreenWidth, ScreenHeight);
    }

    static FPicture WaitForScreen(FGameProcess& Process, const std::string& Window, bool (*Shows)(const FPicture&),
                                  std::chrono::seconds Limit)
    {
        return Process.WaitForPicture(Window, ScreenWidth, ScreenHeight, Shows, Limit);
    }

    // From the options page: Control, Key settings, then Fire, captured as
    // the Insert key once the page's help asks for it; the key page then
    // names it.
    static void BindFireToInsert(FGameProcess& Process, const std::string& Window)
    {
        ASSERT_TRUE(Process.Click(Window, 280, 176));
        ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "ControlPageHeader"));
        ASSERT_TRUE(Process.Click(Window, 280, 238));
        ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "KeyPageHeader"));
        ASSERT_TRUE(Process.Click(Window, 330, 70));
        ASSERT_NO_FATAL_FAILURE(ExpectScreenPartSoon(Process, Window, "KeyCaptureHelp", CaptureHelp, 0.005, 30s));
        ASSERT_TRUE(Process.Tap(Window, "Insert"));
        ASSERT_NO_FATAL_FAILURE(ExpectScreenPartSoon(Process, Window, "KeyPageFireInsert", FireKeyName, 0.005, 30s));
    }

    // Back from the key page through the control page and the options page,
    // which writes the settings file as it closes. The page under it opens
    // with the pointer away from its rows.
    void LeaveOptionsFromKeyPage(FGameProcess& Process, const std::string& Window) const
    {
        ASSERT_FALSE(std::filesystem::exists(Game / "qzconf.txt")) << "the settings file was written before";
        ASSERT_TRUE(Process.Tap(Window, "Escape"));
        ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "ControlPageHeader"));
        ASSERT_TRUE(Process.Tap(Window, "Escape"));
        ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "OptionsPageHeader"));
        ASSERT_TRUE(Process.Point(Window, 100, 400));
        ASSERT_TRUE(Process.Tap(Window, "Escape"));
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Game / "qzconf.txt"); }, 30s))
            << "the options page did not close";
    }

    // Fire held on the key: the ammunition count changes.
    static void ExpectKeyFires(FGameProcess& Process, const std::string& Window, const std::string& Key)
    {
        const FPicture Before = Process.Picture(Window, ScreenWidth, ScreenHeight, AmmoReadout);
        ASSERT_FALSE(Before.empty()) << "no picture of the window";
        const FHeldKey Held(Process, Window, Key);
        ASSERT_TRUE(Held.IsHeld());
        const auto Fired = [&](const FPicture& Now) { return !Now.empty() && Now != Before; };
        EXPECT_TRUE(Fired(Process.WaitForPicture(Window, ScreenWidth, ScreenHeight, AmmoReadout, Fired, 30s)))
            << Key << " fired no shot";
    }
};

TEST_F(OptionsRun, LowDetailsAndAFireKeyChosenInThePauseMenuTakeEffectWhenTheLevelResumes)
{
    FGameProcess Process(
        Scratch.Path(), AppData,
        {Game.string(), "--windowed", "--skipIntro", "--level", "1", "--start", "320,420", "--godMode"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("underground\\t1u1: Level 1.1, ", 60s)) << Process.Error();
    ASSERT_TRUE(ShowsTvBorders(WaitForScreen(Process, Window, ShowsTvBorders, 60s)))
        << "high details frame the level with the TV borders";

    // Escape pauses; Options, Video, Details Options, then Low, which goes
    // back to the video page; Escape leaves it for the options page.
    ASSERT_NO_FATAL_FAILURE(EndToEnd::OpenPauseMenu(Process, Window));
    ASSERT_TRUE(Process.Click(Window, 300, 130));
    ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "OptionsPageHeader"));
    ASSERT_TRUE(Process.Click(Window, 280, 86));
    ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "VideoPageHeader"));
    ASSERT_TRUE(Process.Click(Window, 280, 86));
    ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "DetailsPageHeader"));
    ASSERT_TRUE(Process.Click(Window, 280, 131));
    ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "VideoPageHeader"));
    ASSERT_TRUE(Process.Tap(Window, "Escape"));
    ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "OptionsPageHeader"));
    ASSERT_NO_FATAL_FAILURE(BindFireToInsert(Process, Window));
    ASSERT_NO_FATAL_FAILURE(LeaveOptionsFromKeyPage(Process, Window));

    // Escape on the pause page resumes: the level fades in with low details
    // (no borders, no shadows, no engine glow, no scenery animation), and
    // the new key fires at once.
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "PauseMenu", EndToEnd::MenuPageShare, 30s));
    ASSERT_TRUE(Process.Tap(Window, "Escape"));
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "PauseOptionsLowDetails", 0.03, 60s));
    EXPECT_TRUE(ShowsNoTvBorders(Screen(Process, Window)));
    ExpectKeyFires(Process, Window, "Insert");
}

TEST_F(OptionsRun, OptionsOfTheMainMenuReachTheFirstLevelAndItsBriefingNamesTheNewFireKey)
{
    FGameProcess Process(Scratch.Path(), AppData, {Game.string(), "--windowed", "--skipIntro", "--godMode"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("Debug level 1: ", 60s)) << Process.Error();
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "MainMenu", 0.05, 60s));

    // Options, Video, Details Options, Custom, then TV Borders turned off;
    // Escape goes back through the details and video pages.
    ASSERT_TRUE(Process.Click(Window, 300, 233));
    ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "OptionsPageHeader"));
    ASSERT_TRUE(Process.Click(Window, 280, 86));
    ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "VideoPageHeader"));
    ASSERT_TRUE(Process.Click(Window, 280, 86));
    ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "DetailsPageHeader"));
    ASSERT_TRUE(Process.Click(Window, 280, 176));
    ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, "CustomDetailsPageHeader"));
    ASSERT_TRUE(Process.Click(Window, 330, 245));
    // Escape waits for the click to be taken: in one frame, the click would
    // win and the key would be lost.
    ASSERT_NO_FATAL_FAILURE(ExpectScreenPartSoon(Process, Window, "TvBordersOff", TvBordersValue, 0.005, 30s));
    for (const char* Header : {"DetailsPageHeader", "VideoPageHeader", "OptionsPageHeader"})
    {
        ASSERT_TRUE(Process.Tap(Window, "Escape"));
        ASSERT_NO_FATAL_FAILURE(ExpectPage(Process, Window, Header));
    }
    ASSERT_NO_FATAL_FAILURE(BindFireToInsert(Process, Window));
    ASSERT_NO_FATAL_FAILURE(LeaveOptionsFromKeyPage(Process, Window));

    // "Start New Game" on the main menu, once it is back.
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "MainMenuPointerAside", EndToEnd::MenuPageShare, 60s));
    ASSERT_TRUE(Process.Click(Window, 300, 122));
    ASSERT_TRUE(Process.WaitForOutput("underground\\t1u1: Level 1.1, ", 60s)) << Process.Error();

    // The briefing names the Insert key on its Fire line, written out a
    // letter a frame however slowly a loaded machine draws them. The wait
    // is for the line itself: the main menu's last frame stays on screen
    // while the level loads, and its lightning may cross the line's place.
    ASSERT_NO_FATAL_FAILURE(ExpectScreenPartSoon(Process, Window, "BriefingFireKeysInsert", FireKeys, 0.01, 200s));
    // Insert closes the briefing, though it is not written out yet, and
    // fires; the level has no TV borders.
    ExpectKeyFires(Process, Window, "Insert");
    EXPECT_TRUE(ShowsNoTvBorders(Screen(Process, Window)));
}
} // namespace
