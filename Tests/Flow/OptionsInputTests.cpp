// The key pages driven through the game's own input path: the scripted input
// back end, the event pump, the game's menu host and the capture's view of
// the held keys, buttons and wheel. A binding captured there steers the
// action at once.

#include "Flow/Input/ActionInput.h"
#include "Flow/Input/OptionsInput.h"
#include "Flow/Menus/GameMenuHost.h"
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "Support/ScriptedGame.h"

#include <gtest/gtest.h>

namespace
{
class OptionsInput : public ::testing::Test, protected FScriptedMenus
{
protected:
    FSettings Settings;

    // Clicks a row of a page with this geometry; the window is 1280 x 960,
    // two window units a virtual pixel.
    void Pick(const FMenu& Geometry, uint64_t Row)
    {
        const FMenuCursor Centre = RowCentre(Geometry, Row);
        Script.QueueFrame([=](FScriptedInputState& State) { State.Cursor = {Centre.X * 2.0 + 1, Centre.Y * 2.0 + 1}; });
        Script.QueueMouseClick(GLFW_MOUSE_BUTTON_LEFT);
        Script.QueueIdleFrames(2);
    }

    void RunKeyPages()
    {
        FMenuHost Host = MakeGameMenuHost(Script.Backend());
        const FOptionsContext Context{{Host, Renderer, DemoMenuArt(), Sheets, Random},
                                      MakeOptionsInput(Script.Backend())};
        RunKeySettingsMenu(Context, Settings);
    }
};

TEST_F(OptionsInput, KeysAndWheelCapturedOnTheKeyPagesDriveTheirActions)
{
    FMenu Control("", "/Control");
    Control.Top -= 8;
    Control.LineHeight = 40;
    const FMenu Keys = MakeCompactMenu("", "");
    Pick(Control, 4);
    // Fire: the click that chose the row is released first, then F.
    Pick(Keys, 0);
    Script.QueueKeyTap(GLFW_KEY_F, 2);
    Script.QueueIdleFrames(2);
    // Next Weapon: one wheel step up.
    Pick(Keys, 1);
    Script.QueueFrame([](FScriptedInputState& State) { State.Pending.Scrolls.push_back({0.0, 1.0}); });
    Script.QueueIdleFrames(2);
    // Map: Escape is captured like any key; still held when the page comes
    // back, it does not leave the page.
    Pick(Keys, 3);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE, 3);
    Script.QueueIdleFrames(2);
    Pick(Keys, 5);
    Script.QueueKeyTap(GLFW_KEY_Q, 2);
    Script.QueueIdleFrames(2);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(2);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(2);
    RunKeyPages();
    const FBindingSet& Set = BindingSetOf(Settings.Bindings, EInputDevice::Keyboard);
    EXPECT_EQ(Set[size_t(EAction::Fire)], (FInputBinding{70, 0}));
    EXPECT_EQ(Set[size_t(EAction::NextWeapon)], (FInputBinding{1024, 0}));
    EXPECT_EQ(Set[size_t(EAction::Map)], (FInputBinding{1, 0}));
    EXPECT_EQ(Set[size_t(EAction::Menu)], (FInputBinding{0, 0}));
    EXPECT_EQ(Set[size_t(EAction::Pause)], (FInputBinding{81, 0})) << "the key page stayed after the held Escape";
    EXPECT_GT(Script.FramesLeft(), 0u) << "the pages ended with Escape, not a closed window";

    const FActionInput Input(Script.Backend(), Settings.Bindings, EInputDevice::Keyboard);
    Script.PressMouseButton(GLFW_MOUSE_BUTTON_LEFT);
    EXPECT_FALSE(Input.IsActionDown(EAction::Fire)) << "the old binding is gone";
    Script.PressKey(GLFW_KEY_F);
    EXPECT_TRUE(Input.IsActionDown(EAction::Fire));
}

TEST_F(OptionsInput, TheKeyPagesListTheFourteenActionsWithTheirNames)
{
    const FOptionsInput Input = MakeOptionsInput(Script.Backend());
    ASSERT_EQ(Input.KeyRows.size(), 14u);
    EXPECT_EQ(Input.KeyRows.front().Name, "Fire");
    EXPECT_EQ(Input.KeyRows.back().Name, "Panel Config.");
    FMenu Page = MakeCompactMenu("/Control", "/Settings");
    BuildKeySettingsPage(Page, Settings, Input, 6);
    EXPECT_EQ(Page.Items[3].Text, "Left : LEFT SHIFT + A");
}
} // namespace
