/*
 * Covers the key-binding pages: how the fourteen actions are split into pages of six with a Next
 * row, and how rows are labelled. It also covers how a captured key or key-and-button pair is
 * bound, plus the restore-defaults question and the direction switch on the control page. Tests
 * queue picks and captures with the options fixture's helpers, run RunKeySettingsMenu, then
 * compare the keyboard binding set.
 */
#include "OptionsFixture.h"

namespace
{
using namespace OptionsTest;

TEST_F(OptionsPages, KeyPagesHoldSixActionsAndANextRow)
{
    const FOptionsContext Options = Context();
    FMenu Menu = MakeCompactMenu("/Control", "/Settings");
    // Pages start at actions 0, 6 and 12. NextRow is where the following page starts, and the last
    // page ends at 14 with no Next row.
    const std::vector<std::pair<size_t, size_t>> Pages = {{0, 6}, {6, 12}, {12, 14}};
    for (const auto& [Start, Next] : Pages)
    {
        SCOPED_TRACE(Start);
        const FKeySettingsPage Page = BuildKeySettingsPage(Menu, Settings, Options.Input, Start);
        EXPECT_EQ(Page.NextRow, Next);
        ASSERT_EQ(Page.Rows.size(), Next - Start);
        EXPECT_EQ(Page.Rows.front(), Start);
        const bool bMore = Next < 14;
        // Items are the action rows, then Next when more follow, then Back, which is the last item
        // on every page checked.
        ASSERT_EQ(Menu.Items.size(), Page.Rows.size() + (bMore ? 2 : 1));
        EXPECT_EQ(Menu.BackItem, Menu.Items.size() - 1);
        if (bMore)
        {
            EXPECT_EQ(Menu.Items[Page.Rows.size()].Text, "[Next ...]");
            EXPECT_EQ(Menu.Items[Page.Rows.size()].Help, "Other settings ...");
        }
    }
    BuildKeySettingsPage(Menu, Settings, Options.Input, 0);
    // A row reads the action name followed by the binding's two numbers joined by +.
    EXPECT_EQ(Menu.Items[0].Text, "Fire : 259+0");
    EXPECT_EQ(Menu.Items[0].Help, "Modify setting.");
    BuildKeySettingsPage(Menu, Settings, Options.Input, 6);
    EXPECT_EQ(Menu.Items[3].Text, "Left : 65+30");
    BuildKeySettingsPage(Menu, Settings, Options.Input, 12);
    EXPECT_EQ(Menu.Items[1].Text, "Panel Config. : 96+0");
}

TEST_F(OptionsPages, ACapturedKeyIsBoundAndTakenFromItsFormerAction)
{
    const FMenu Control = ControlPage();
    const FMenu Keys = CompactPage();
    Pick(Control, 4);
    // Page 1, then "[Next ...]" to page 2 (Forward is its second row).
    Pick(Keys, 6);
    Pick(Keys, 1);
    HoldForCapture(HoldingKeys({KeyA}));
    // Back to page 1, capture Fire with LEFT CTRL and mouse button 1 there.
    Pick(Keys, 7);
    Pick(Keys, 0);
    // Left Ctrl alone is held first, then Ctrl with mouse button 1; the resulting Fire binding
    // pairs 259 with Left Ctrl.
    HoldForCapture(HoldingKeys({KeyLeftCtrl}), 1);
    FCaptureSnapshot CtrlClick = HoldingKeys({KeyLeftCtrl});
    CtrlClick.MouseButtons[0] = true;
    HoldForCapture(CtrlClick);
    Pick(Keys, 7);
    Pick(Control, 6);
    RunKeySettingsMenu(Context(), Settings);
    EXPECT_EQ(Keyboard()[size_t(EAction::Forward)], (FInputBinding{KeyA, 0}));
    // KeyA belonged to StrafeLeft before, and binding it to Forward leaves StrafeLeft empty.
    EXPECT_EQ(Keyboard()[size_t(EAction::StrafeLeft)], (FInputBinding{0, 0}));
    EXPECT_EQ(Keyboard()[size_t(EAction::Fire)], (FInputBinding{259, KeyLeftCtrl}));
    EXPECT_LT(Script.FramesPumped(), Script.Frames.size()) << "the pages ended with Back, not a closed window";
}

TEST_F(OptionsPages, ARefusedCaptureLeavesEveryBinding)
{
    const FMenu Keys = CompactPage();
    Pick(ControlPage(), 4);
    Pick(Keys, 0);
    HoldForCapture(HoldingKeys({KeyOne}));
    Pick(Keys, 7);
    Escape();
    RunKeySettingsMenu(Context(), Settings);
    // Nothing is bound when the capture is refused, so the keyboard set still equals the defaults.
    EXPECT_EQ(Keyboard(), DefaultKeyboardBindings);
}

TEST_F(OptionsPages, RestoringDefaultsAsksAndTouchesOnlyTheKeyboardSet)
{
    FMenu Question;
    Question.Left = 300;
    Question.Top = 120;
    Keyboard()[size_t(EAction::Fire)] = {KeyA, 0};
    Settings.Bindings.Sets[1][size_t(EAction::Fire)] = {KeyA, 0};
    const FSettings Edited = Settings;
    // Answer 1 keeps the edited bindings and answer 0 restores the keyboard defaults; set 1 is
    // left alone either way.
    for (const uint64_t Answer : {1, 0})
    {
        Script = {};
        Pick(ControlPage(), 5);
        Pick(Question, Answer);
        Escape();
        RunKeySettingsMenu(Context(), Settings);
        EXPECT_EQ(Keyboard(),
                  Answer == 0 ? DefaultKeyboardBindings : BindingSetOf(Edited.Bindings, EInputDevice::Keyboard));
        EXPECT_EQ(Settings.Bindings.Sets[1], Edited.Bindings.Sets[1]) << "the mouse set keeps its bindings";
    }
}

TEST_F(OptionsPages, DirectionRowSwitchesSteeringAndDeviceRowsChangeNothing)
{
    FMenu Menu = ControlPage();
    Menu.Items.resize(7);
    // DirectionLabel writes row 3's text and help and selects picture 2.
    DirectionLabel(Menu, Settings);
    EXPECT_EQ(Menu.Items[3].Text, "Direction : RELATIVE");
    EXPECT_EQ(Menu.Items[3].Help, "Turning left or right is relative to the Talox direction.");
    EXPECT_EQ(Menu.Picture, 2u);

    Settings.InputDevice = EInputDevice::Joystick;
    // With a joystick selected, rows 0 to 2 leave InputDevice as it was, and row 3 switches to
    // absolute steering, whose row has no help.
    for (uint64_t Row : {0, 1, 2, 3})
    {
        Pick(ControlPage(), Row);
    }
    Escape();
    RunKeySettingsMenu(Context(), Settings);
    EXPECT_TRUE(Settings.bAbsoluteCommand);
    EXPECT_EQ(Settings.InputDevice, EInputDevice::Joystick);
    DirectionLabel(Menu, Settings);
    EXPECT_EQ(Menu.Items[3].Text, "Direction : ABSOLUTE");
    EXPECT_EQ(Menu.Items[3].Help, "");
}
} // namespace
