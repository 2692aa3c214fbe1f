// A menu page walked end to end as a player does it: keys, mouse and typed
// characters through the scripted input back end, the game's event pump, the
// menu runner and a recording renderer.

#include "Flow/Menus/GameMenuHost.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "FrontEnd/Widgets/Dialogs.h"
#include "Support/ScopedVariable.h"
#include "Support/ScriptedGame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
class GameMenuWalk : public ::testing::Test, protected FScriptedMenus
{
protected:
    static FMenu Page()
    {
        FMenu Menu("Video", "Details");
        Menu.Items = {{"Gamma", ""}, {"", ""}, {"Shadows", ""}};
        Menu.AddBack("");
        return Menu;
    }

    // The window is 1280 x 960: two window units a virtual pixel.
    void PointAt(int32_t X, int32_t Y)
    {
        Script.QueueFrame([=](FScriptedInputState& State) { State.Cursor = {X * 2.0 + 1, Y * 2.0 + 1}; });
    }

    std::optional<uint64_t> Run(const FMenu& Menu)
    {
        FMenuHost Host = MakeGameMenuHost(Script.Backend());
        return RunMenu(Host, Renderer, DemoMenuArt(), Sheets, Menu, Random);
    }
};

TEST_F(GameMenuWalk, ArrowsMoveTheFocusAndEnterChooses)
{
    PointAt(400, 68);
    Script.QueueKeyTap(GLFW_KEY_DOWN);
    Script.QueueKeyTap(GLFW_KEY_DOWN);
    Script.QueueKeyTap(GLFW_KEY_ENTER);
    Script.QueueIdleFrames(5);
    EXPECT_EQ(Run(Page()), 3u);
    // The runner put the pointer on each focused row.
    ASSERT_EQ(Script.State().CursorMoves.size(), 2u);
    EXPECT_NEAR(Script.State().CursorMoves[1].Y / 2, 202, 1);
    EXPECT_FALSE(Renderer.GetRecordedFrames().empty());
}

TEST_F(GameMenuWalk, AltEnterNeverChoosesAndEscapeGoesBack)
{
    PointAt(400, 68);
    Script.QueueFrame([](FScriptedInputState& State) { State.Keys.insert(GLFW_KEY_LEFT_ALT); });
    Script.QueueKeyTap(GLFW_KEY_ENTER);
    Script.QueueFrame([](FScriptedInputState& State) { State.Keys.erase(GLFW_KEY_LEFT_ALT); });
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(3);
    EXPECT_EQ(Run(Page()), 3u);
}

TEST_F(GameMenuWalk, AMouseClickChoosesTheItemUnderIt)
{
    PointAt(400, 158);
    Script.QueueMouseClick(GLFW_MOUSE_BUTTON_LEFT);
    Script.QueueIdleFrames(3);
    EXPECT_EQ(Run(Page()), 2u);
    EXPECT_TRUE(bMenuPointerShown) << "moving the mouse shows the pointer";
}

// A tap that chooses on one page and another within the next slow frame,
// both between two polls: the page that the first opened reads the key as
// held when it opens, and takes the second all the same.
struct FTapCase
{
    const char* Name;
    FScriptedFrame Tap;
    uint64_t Chosen;
};

void PrintTo(const FTapCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

class GameMenuWalkAfterATap : public GameMenuWalk, public testing::WithParamInterface<FTapCase>
{
};

TEST_P(GameMenuWalkAfterATap, ATapRightAfterThePageOpensIsTaken)
{
    PointAt(400, 158);
    Script.QueueFrame(GetParam().Tap);
    Script.QueueFrame(GetParam().Tap);
    // Were the second tap lost, the window would close on the page.
    Script.QueueIdleFrames(3);
    Script.QueueFrame([](FScriptedInputState& State) { State.Window.bShouldClose = true; });
    EXPECT_EQ(Run(Page()), GetParam().Chosen);
    EXPECT_EQ(Run(Page()), GetParam().Chosen) << "the second tap was lost";
}

INSTANTIATE_TEST_SUITE_P(
    Taps, GameMenuWalkAfterATap,
    testing::Values(
        FTapCase{"Escape", [](FScriptedInputState& State) { State.TappedKeys.insert(GLFW_KEY_ESCAPE); }, 3},
        FTapCase{"Click", [](FScriptedInputState& State) { State.TappedButtons.insert(GLFW_MOUSE_BUTTON_LEFT); }, 2}),
    [](const testing::TestParamInfo<FTapCase>& Info) { return std::string(Info.param.Name); });

TEST_F(GameMenuWalk, ATimeoutFires)
{
    FMenu Menu = Page();
    Menu.TimeoutMs = 500;
    Menu.TimeoutItem = 0;
    Script.QueueIdleFrames(100);
    EXPECT_EQ(Run(Menu), 0u);
    EXPECT_LT(Script.FramesLeft(), 70u);
    EXPECT_GT(Script.FramesLeft(), 60u);
}

// No window system runs here, so the monitor's refresh rate is unknown, as on
// a virtual display: the first frame must not count as a long idle time.
TEST_F(GameMenuWalk, AnUnknownRefreshRateDoesNotFireTheTimeoutOnTheFirstFrame)
{
    Script.Backend().FixedFramePeriodMs.reset();
    FScopedVariable NoVariable(FramePeriodVariable, nullptr);
    FMenu Menu = Page();
    Menu.TimeoutMs = 500;
    Menu.TimeoutItem = 0;
    Script.QueueIdleFrames(100);
    EXPECT_EQ(Run(Menu), 0u);
    EXPECT_LT(Script.FramesLeft(), 70u) << "the timeout fired at once";
    EXPECT_GT(Script.FramesLeft(), 60u);
}

TEST_F(GameMenuWalk, TextEntryTakesTypedCharactersAndBackspace)
{
    Script.QueueFrame([](FScriptedInputState& State) { State.Pending.Characters += U"Zo\u00e9x"; });
    Script.QueueKeyTap(GLFW_KEY_BACKSPACE);
    Script.QueueFrame([](FScriptedInputState& State) { State.Pending.Characters += U"e"; });
    Script.QueueKeyTap(GLFW_KEY_ENTER);
    Script.QueueIdleFrames(3);
    FMenu Menu("Players", "Name");
    Menu.Items.resize(2);
    FMenuHost Host = MakeGameMenuHost(Script.Backend());
    const FDialogContext Context{Host, Renderer, DemoMenuArt(), Sheets, Random};
    EXPECT_EQ(EditText(Context, Menu, 0, "Name : ", "", 12, ""), "Zoe");
}

TEST_F(GameMenuWalk, ASliderMovesWithTheArrowKeys)
{
    Script.QueueKeyTap(GLFW_KEY_RIGHT);
    Script.QueueIdleFrames(12);
    Script.QueueKeyTap(GLFW_KEY_LEFT, 12);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    FMenuHost Host = MakeGameMenuHost(Script.Backend());
    const FDialogContext Context{Host, Renderer, DemoMenuArt(), Sheets, Random};
    int32_t Live = -1;
    // Right once (+5), then left held for 12 frames: at 0 ms and at 160 ms.
    EXPECT_EQ(RunSlider(Context, "Audio", "Volume", "Volume", 40, [&](int32_t Value) { Live = Value; }), 35);
    EXPECT_EQ(Live, 35);
}
} // namespace
