// The options as a player changes them, on the main menu before a game and
// in the pause menu during a level: the level shows the new display
// switches and answers to the new keys at once, and the briefing names the
// keys the player bound.

#include "DemoFolderTest.h"
#include "GameProcess.h"
#include "Render/ReferencePicture.h"
#include "WindowWaits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{
using namespace std::chrono_literals;
using EndToEnd::EAfterInput;
using EndToEnd::ExpectPictureSoon;
using EndToEnd::FGameProcess;
using EndToEnd::WaitFor;
using FPicture = std::vector<uint8_t>;

// Pictures of the whole 640 x 480 screen, a pixel a unit.
constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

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

// The TV borders black out the screen's edges: the top edge between the
// cash panel and the gauges, and the left edge above the radar. Without
// them the level's walls reach the edges.
bool ShowsTvBorders(const FPicture& Rgb)
{
    return !Rgb.empty() && DarkShare(Rgb, 140, 0, 210, 4) > 0.9 && DarkShare(Rgb, 0, 100, 4, 300) > 0.9;
}

bool ShowsNoTvBorders(const FPicture& Rgb)
{
    return !Rgb.empty() && DarkShare(Rgb, 140, 0, 210, 4) < 0.5 && DarkShare(Rgb, 0, 100, 4, 300) < 0.5;
}

// A pixel of the briefing's white letters.
bool IsLetter(const FPicture& Rgb, int X, int Y)
{
    const size_t At = (size_t(Y) * ScreenWidth + size_t(X)) * 3;
    return Rgb[At] > 0xB0 && Rgb[At + 1] > 0xB0 && Rgb[At + 2] > 0xB0;
}

FPicture Crop(const FPicture& Rgb, int Left, int Top, int Width, int Height)
{
    FPicture Part;
    for (int Y = Top; Y < Top + Height && !Rgb.empty(); ++Y)
    {
        const auto Row = Rgb.begin() + std::ptrdiff_t((size_t(Y) * ScreenWidth + size_t(Left)) * 3);
        Part.insert(Part.end(), Row, Row + std::ptrdiff_t(Width) * 3);
    }
    return Part;
}

// The briefing's keyboard line for Fire ("Keys : ..."), cut from the screen.
constexpr int FireKeysLeft = 60;
constexpr int FireKeysTop = 187;
constexpr int FireKeysWidth = 280;
constexpr int FireKeysHeight = 22;

// The briefing is written out a letter a frame: once the Mouse line under
// the Fire keys has begun, the keys' line is whole.
bool ShowsBriefingFireKeys(const FPicture& Rgb)
{
    int Lit = 0;
    for (int Y = 213; Y < 233 && !Rgb.empty(); ++Y)
    {
        for (int X = FireKeysLeft; X < FireKeysLeft + FireKeysWidth; ++X)
        {
            Lit += IsLetter(Rgb, X, Y) ? 1 : 0;
        }
    }
    return Lit > 20;
}

// The ammunition count at the top right of the panel.
FPicture AmmoReadout(const FPicture& Rgb)
{
    return Crop(Rgb, 520, 0, 60, 12);
}

// A key held down is let go however the test ends: the display is shared
// with the tests that follow.
class FHeldKey
{
public:
    FHeldKey(FGameProcess& Process, const std::string& Window, std::string InKey) : Key(std::move(InKey))
    {
        bHeld = Process.HoldKey(Window, Key);
    }
    ~FHeldKey() { FGameProcess::ReleaseKey(Key); }
    FHeldKey(const FHeldKey&) = delete;
    FHeldKey& operator=(const FHeldKey&) = delete;
    bool IsHeld() const { return bHeld; }

private:
    std::string Key;
    bool bHeld = false;
};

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
    // the Insert key; the key page then names it.
    static void BindFireToInsert(FGameProcess& Process, const std::string& Window)
    {
        ASSERT_TRUE(Process.Click(Window, 280, 176));
        ASSERT_TRUE(Process.Click(Window, 280, 238));
        ASSERT_TRUE(Process.Click(Window, 330, 70));
        ASSERT_TRUE(Process.Tap(Window, "Insert", EAfterInput::NextStepWaits));
        ExpectPictureSoon(Process, Window, "KeyPageFireInsert", 0.02, 30s);
    }

    // Back from the key page through the control page and the options page,
    // which writes the settings file as it closes.
    void LeaveOptionsFromKeyPage(FGameProcess& Process, const std::string& Window) const
    {
        ASSERT_FALSE(std::filesystem::exists(Game / "qzconf.txt")) << "the settings file was written before";
        for (int Page = 0; Page < 3; ++Page)
        {
            ASSERT_TRUE(Process.Tap(Window, "Escape"));
        }
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Game / "qzconf.txt"); }, 30s))
            << "the options page did not close";
    }

    // Fire held on the key: the ammunition count changes.
    static void ExpectKeyFires(FGameProcess& Process, const std::string& Window, const std::string& Key)
    {
        const FPicture Before = AmmoReadout(Screen(Process, Window));
        ASSERT_FALSE(Before.empty()) << "no picture of the window";
        const FHeldKey Held(Process, Window, Key);
        ASSERT_TRUE(Held.IsHeld());
        EXPECT_TRUE(WaitFor(
            [&]
            {
                const FPicture Now = AmmoReadout(Screen(Process, Window));
                return !Now.empty() && Now != Before;
            },
            30s))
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
    ASSERT_TRUE(Process.Tap(Window, "Escape", EAfterInput::NextStepWaits));
    ExpectPictureSoon(Process, Window, "SavedPause", 0.02, 30s);
    ASSERT_TRUE(Process.Click(Window, 300, 130));
    ASSERT_TRUE(Process.Click(Window, 280, 86));
    ASSERT_TRUE(Process.Click(Window, 280, 86));
    ASSERT_TRUE(Process.Click(Window, 280, 131));
    ASSERT_TRUE(Process.Tap(Window, "Escape"));
    ASSERT_NO_FATAL_FAILURE(BindFireToInsert(Process, Window));
    ASSERT_NO_FATAL_FAILURE(LeaveOptionsFromKeyPage(Process, Window));

    // Escape on the pause page resumes: the level fades in with low details
    // (no borders, no shadows, no engine glow, no scenery animation), and
    // the new key fires at once.
    ASSERT_TRUE(Process.Tap(Window, "Escape", EAfterInput::NextStepWaits));
    ExpectPictureSoon(Process, Window, "PauseOptionsLowDetails", 0.03, 60s);
    EXPECT_TRUE(ShowsNoTvBorders(Screen(Process, Window)));
    ExpectKeyFires(Process, Window, "Insert");
}

TEST_F(OptionsRun, OptionsOfTheMainMenuReachTheFirstLevelAndItsBriefingNamesTheNewFireKey)
{
    FGameProcess Process(Scratch.Path(), AppData, {Game.string(), "--windowed", "--skipIntro", "--godMode"});
    const std::string Window = Process.WaitForWindow(60s);
    ASSERT_FALSE(Window.empty()) << Process.Error();
    ASSERT_TRUE(Process.WaitForOutput("Debug level 1: ", 60s)) << Process.Error();
    ExpectPictureSoon(Process, Window, "MainMenu", 0.05, 60s);

    // Options, Video, Details Options, Custom, then TV Borders turned off;
    // Escape goes back through the details and video pages.
    ASSERT_TRUE(Process.Click(Window, 300, 233));
    ASSERT_TRUE(Process.Click(Window, 280, 86));
    ASSERT_TRUE(Process.Click(Window, 280, 86));
    ASSERT_TRUE(Process.Click(Window, 280, 176));
    ASSERT_TRUE(Process.Click(Window, 330, 245));
    for (int Page = 0; Page < 3; ++Page)
    {
        ASSERT_TRUE(Process.Tap(Window, "Escape"));
    }
    ASSERT_NO_FATAL_FAILURE(BindFireToInsert(Process, Window));
    ASSERT_NO_FATAL_FAILURE(LeaveOptionsFromKeyPage(Process, Window));

    // "Start New Game", clicked again while the menu may still be coming
    // back on a busy machine.
    bool bStarted = false;
    for (int Attempt = 0; Attempt < 5 && !bStarted; ++Attempt)
    {
        ASSERT_TRUE(Process.Click(Window, 300, 122, EAfterInput::NextStepWaits));
        bStarted = Process.WaitForOutput("underground\\t1u1: Level 1.1, ", 30s);
    }
    ASSERT_TRUE(bStarted) << Process.Error();

    // The briefing names the Insert key on its Fire line.
    const FPicture Briefing = WaitForScreen(Process, Window, ShowsBriefingFireKeys, 150s);
    ASSERT_TRUE(ShowsBriefingFireKeys(Briefing)) << "the briefing's Fire lines were never written";
    RenderTest::ExpectMatchesReference("Tests/EndToEnd/Reference", "BriefingFireKeysInsert",
                                       Crop(Briefing, FireKeysLeft, FireKeysTop, FireKeysWidth, FireKeysHeight),
                                       FireKeysWidth, FireKeysHeight, 0.01);
    // Insert closes the briefing, though it is not written out yet, and
    // fires; the level has no TV borders.
    ExpectKeyFires(Process, Window, "Insert");
    EXPECT_TRUE(ShowsNoTvBorders(Screen(Process, Window)));
}
} // namespace
