/*
 * Checks the numeric input code space and the bindings built on it. The first tests read names and
 * tables: KeyName over each range of codes, the key table's uniqueness, which names are
 * translated, how BindingName prints a two-input binding with the fixed mark removed, the default
 * sets and the action labels. The fixture tests then press keys and buttons on a scripted backend.
 * They ask IsInputDown, or an FActionInput built over a copy of the default binding table, which
 * codes and actions are held.
 */
#include "Flow/Input/ActionInput.h"
#include "Flow/Input/InputCodes.h"
#include "Flow/Input/InputState.h"
#include "Resources/Text/LocalisedText.h"
#include "Services/ProcessGlobals.h"
#include "Support/ScriptedInput.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The mark as a signed value, so it can be or-ed into the int32_t codes of a binding.
constexpr int32_t Fixed = static_cast<int32_t>(FixedBindingMark);

TEST(InputCodes, KeyNamesCoverEveryRangeOfTheCodeSpace)
{
    const struct
    {
        uint32_t Code;
        const char* Name;
    } Cases[] = {
        {0, ""},
        {1, "ESCAPE"},
        {2, "0"},
        {11, "9"},
        {48, "0"},
        {57, "9"},
        {40, "0x28"},
        {41, "0x29"},
        {255, "0xFF"},
        {16, "F1"},
        {92, "BACKSLASH \\"},
        {183, "SYS REQUEST"},
        {221, "APPS MENU"},
        {256, "MOUSE X AXIS"},
        {258, "MOUSE Z AXIS"},
        {261, "MOUSE CENTER BUTTON"},
        {262, "MOUSE EXTRA BUTTON"},
        {263, ""},
        {300, ""},
        {511, ""},
        {512, "JOYPAD 0"},
        {1023, "JOYPAD 511"},
        {1024, "MOUSE WHEEL UP"},
        {1025, "MOUSE WHEEL DOWN"},
        {1026, "MOUSE EXTRA BUTTON 2"},
        {1027, ""},
        {2000, ""},
    };
    // The cases show the ranges: 0 is unnamed; 1 to 255 are keys, with gaps in the table printed
    // in hex; 256 to 262 are mouse axes and buttons; 263 to 511 are unnamed; 512 to 1023 are
    // JOYPAD 0 to 511; 1024 to 1026 are the wheel and a further button; higher codes are unnamed.
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(KeyName(Case.Code), Case.Name) << Case.Code;
    }
}

TEST(InputCodes, KeyTableCodesAndKeysAreUniqueAndBothDigitRowsShareNames)
{
    std::set<int32_t> Codes;
    std::set<int32_t> Keys;
    for (const FKeyTableEntry& Entry : KeyTable)
    {
        EXPECT_TRUE(Codes.insert(Entry.Code).second) << Entry.Code;
        EXPECT_TRUE(Keys.insert(Entry.GlfwKey).second) << Entry.GlfwKey;
        EXPECT_GE(Entry.Code, 1);
        EXPECT_LE(Entry.Code, 255);
    }
    // Codes 5 and 51 are different keys, keypad 3 and top-row 3, yet they print the same name.
    EXPECT_EQ(FindKeyTableEntry(5)->GlfwKey, GLFW_KEY_KP_3);
    EXPECT_EQ(FindKeyTableEntry(51)->GlfwKey, GLFW_KEY_3);
    EXPECT_EQ(KeyName(5), KeyName(51));
    EXPECT_EQ(FindKeyTableEntryByGlfwKey(GLFW_KEY_KP_ENTER)->Code, 156);
}

TEST(InputCodes, KeyAndMouseNamesAreTranslatedButJoypadAndWheelNamesAreNot)
{
    const uint8_t SavedLanguage = TextLanguage;
    TextLanguage = static_cast<uint8_t>(ELanguage::Russian);
    const std::string Shift = KeyName(30);
    const std::string Left = KeyName(259);
    const std::string Joypad = KeyName(520);
    const std::string Wheel = KeyName(1024);
    const std::string Unnamed = KeyName(40);
    const std::string ShiftTranslated(Translate("LEFT SHIFT"));
    // The language is restored before any expectation runs, so a failure cannot leave it changed
    // for later tests.
    TextLanguage = SavedLanguage;

    EXPECT_EQ(Shift, ShiftTranslated);
    EXPECT_NE(Shift, "LEFT SHIFT");
    EXPECT_NE(Left, "MOUSE LEFT BUTTON");
    EXPECT_EQ(Joypad, "JOYPAD 8");
    EXPECT_EQ(Wheel, "MOUSE WHEEL UP");
    EXPECT_EQ(Unnamed, "0x28");
}

TEST(InputBindings, BindingNamesPutTheHeldSecondInputFirstAndHideTheFixedMark)
{
    // A binding is {first, second}, and the second, held input is printed first: {65, 30} reads
    // LEFT SHIFT + A.
    EXPECT_EQ(BindingName({65, 30}), "LEFT SHIFT + A");
    EXPECT_EQ(BindingName({Fixed | 16, Fixed}), "F1");
    // A second input of 0 or a bare mark means none, and a binding of two bare marks prints
    // nothing.
    EXPECT_EQ(BindingName({Fixed, Fixed}), "");
    EXPECT_EQ(BindingName({259, 0}), "MOUSE LEFT BUTTON");
    EXPECT_EQ(BindingName({Fixed | 1024, Fixed | 30}), "LEFT SHIFT + MOUSE WHEEL UP");
}

TEST(InputBindings, DefaultSetsHoldTheTablesRows)
{
    const struct
    {
        const FBindingSet* Set;
        EAction Action;
        FInputBinding Binding;
    } Cases[] = {
        {&DefaultKeyboardBindings, EAction::None, {Fixed, Fixed}},
        {&DefaultKeyboardBindings, EAction::Fire, {259, 0}},
        {&DefaultKeyboardBindings, EAction::Left, {65, 30}},
        {&DefaultKeyboardBindings, EAction::StrafeRight, {68, 0}},
        {&DefaultKeyboardBindings, EAction::NextWeapon, {1025, 0}},
        {&DefaultKeyboardBindings, EAction::CyclePanels, {96, 0}},
        {&DefaultKeyboardBindings, EAction::Help, {Fixed | 16, Fixed}},
        {&DefaultKeyboardBindings, EAction::Weapon1, {Fixed | 49, Fixed}},
        {&DefaultKeyboardBindings, EAction::Weapon9, {Fixed | 57, Fixed}},
        {&DefaultKeyboardBindings, EAction::PanelHelp, {Fixed | 17, Fixed}},
        {&DefaultMouseBindings, EAction::Forward, {260, 0}},
        {&DefaultMouseBindings, EAction::Left, {Fixed, Fixed}},
        {&DefaultMouseBindings, EAction::Right, {Fixed, Fixed}},
        {&DefaultMouseBindings, EAction::NextWeapon, {14, 0}},
        {&DefaultMouseBindings, EAction::Map, {77, 0}},
        {&DefaultJoypadBindings, EAction::Fire, {516, 0}},
        {&DefaultJoypadBindings, EAction::Forward, {Fixed | 514, Fixed}},
        {&DefaultJoypadBindings, EAction::Left, {Fixed | 512, Fixed}},
        {&DefaultJoypadBindings, EAction::ToggleHiloSpeed, {519, 0}},
        {&DefaultJoypadBindings, EAction::Menu, {1, 0}},
    };
    for (const auto& Case : Cases)
    {
        // Each set is indexed by the action's number.
        EXPECT_EQ((*Case.Set)[static_cast<size_t>(Case.Action)], Case.Binding) << int(Case.Action);
    }
}

// The fixed strafe chords of the joypad keep their second input as a plain
// code (the mark would otherwise stand for "no second input").
TEST(InputBindings, JoypadStrafeChordsKeepTheirSecondInput)
{
    // 517 is a plain joypad code here, and it prints first: JOYPAD 5 (517 - 512) before JOYPAD 0.
    EXPECT_EQ(DefaultJoypadBindings[6], (FInputBinding{Fixed | 512, 517}));
    EXPECT_EQ(DefaultJoypadBindings[7], (FInputBinding{Fixed | 513, 517}));
    EXPECT_EQ(BindingName(DefaultJoypadBindings[6]), "JOYPAD 5 + JOYPAD 0");
}

TEST(InputBindings, ActionLabelsNameEveryActionButNoneOnce)
{
    std::set<uint8_t> Actions;
    for (const FActionLabel& Label : ActionLabels)
    {
        EXPECT_TRUE(Actions.insert(Label.Action).second);
    }
    EXPECT_EQ(Actions.size(), ActionCount - 1);
    EXPECT_FALSE(Actions.contains(0));
    // Labels are read by position, so reordering the table changes these two.
    EXPECT_EQ(ActionLabels[11].Name, "Fire");
    EXPECT_EQ(ActionLabels[24].Name, "Panel Config.");
}

class ActionInputTest : public ::testing::Test
{
protected:
    FScopedInputState KeepInputState;
    FScriptedInput Script;
    // Each test gets a fresh copy of the defaults, which it may edit before building its
    // FActionInput.
    FBindingTable Bindings = DefaultBindingTable();
};

TEST_F(ActionInputTest, HeldInputsFollowTheCodeSpace)
{
    Script.PressKey(GLFW_KEY_A);
    Script.PressKey(GLFW_KEY_KP_7);
    Script.PressMouseButton(GLFW_MOUSE_BUTTON_3);
    Script.PressMouseButton(GLFW_MOUSE_BUTTON_5);
    FInputBackend& Backend = Script.Backend();
    EXPECT_TRUE(IsInputDown(Backend, 65));
    EXPECT_TRUE(IsInputDown(Backend, 65 | FixedBindingMark));
    // Keypad 7 reads as code 9, and not as code 55.
    EXPECT_TRUE(IsInputDown(Backend, 9));
    EXPECT_FALSE(IsInputDown(Backend, 55));
    // Mouse button 3 is code 261 and button 5 is 1026; the left button (259) was not pressed.
    EXPECT_TRUE(IsInputDown(Backend, 261));
    EXPECT_TRUE(IsInputDown(Backend, 1026));
    EXPECT_FALSE(IsInputDown(Backend, 259));
    // Axes, unnamed codes, joypad codes and codes past the space are never held.
    for (uint32_t Never : {0u, 40u, 256u, 257u, 263u, 512u, 516u, 1023u, 1027u})
    {
        EXPECT_FALSE(IsInputDown(Backend, Never)) << Never;
    }
}

TEST_F(ActionInputTest, WheelCodesAreHeldOnlyForThePendingWheelEvent)
{
    FInputBackend& Backend = Script.Backend();
    EXPECT_FALSE(IsInputDown(Backend, 258));
    InputState.PendingWheelCode = 1025;
    // A pending downward wheel event holds both the Z axis code 258 and its own wheel code, but
    // not the upward one.
    EXPECT_TRUE(IsInputDown(Backend, 258));
    EXPECT_TRUE(IsInputDown(Backend, 1025));
    EXPECT_FALSE(IsInputDown(Backend, 1024));
}

TEST_F(ActionInputTest, AChordSuppressesThePlainKeyOfAnotherAction)
{
    const FActionInput Actions(Script.Backend(), Bindings, EInputDevice::Keyboard);
    Script.PressKey(GLFW_KEY_A);
    // Alone, A acts as StrafeLeft; with left shift it completes the Left chord {65, 30}, which
    // suppresses StrafeLeft.
    EXPECT_TRUE(Actions.IsActionDown(EAction::StrafeLeft));
    EXPECT_FALSE(Actions.IsActionDown(EAction::Left));
    Script.PressKey(GLFW_KEY_LEFT_SHIFT);
    EXPECT_TRUE(Actions.IsActionDown(EAction::Left));
    EXPECT_FALSE(Actions.IsActionDown(EAction::StrafeLeft));
    // Right shift is not code 30, so once left shift is released the chord no longer holds and A
    // is StrafeLeft again.
    Script.PressKey(GLFW_KEY_RIGHT_SHIFT);
    Script.ReleaseKey(GLFW_KEY_LEFT_SHIFT);
    EXPECT_TRUE(Actions.IsActionDown(EAction::StrafeLeft));
}

TEST_F(ActionInputTest, FixedAndEditedBindingsBothAct)
{
    // Set 0 is the keyboard set; Fire's edited binding sits beside the fixed Weapon3 and Help
    // bindings.
    Bindings.Sets[0][static_cast<size_t>(EAction::Fire)] = {GLFW_KEY_SPACE, 0};
    const FActionInput Actions(Script.Backend(), Bindings, EInputDevice::Keyboard);
    Script.PressKey(GLFW_KEY_SPACE);
    Script.PressKey(GLFW_KEY_3);
    Script.PressKey(GLFW_KEY_F1);
    EXPECT_TRUE(Actions.IsActionDown(EAction::Fire));
    EXPECT_TRUE(Actions.IsActionDown(EAction::Weapon3));
    EXPECT_TRUE(Actions.IsActionDown(EAction::Help));
    // None's binding is two bare marks, which is never down.
    EXPECT_FALSE(Actions.IsActionDown(EAction::None));
    EXPECT_FALSE(Actions.IsActionDown(EAction::Weapon4));
}

// Actions follow the set of the device the settings select: a player who
// chose the mouse controls steers with the mouse set he edits and sees on the
// help page, not with the keyboard set.
TEST_F(ActionInputTest, ActionsReadTheSetOfTheSelectedDevice)
{
    const FActionInput Keyboard(Script.Backend(), Bindings, EInputDevice::Keyboard);
    const FActionInput Mouse(Script.Backend(), Bindings, EInputDevice::Mouse);
    const FActionInput Joystick(Script.Backend(), Bindings, EInputDevice::Joystick);
    // Mouse button 2 and Tab are read through each device's own set: Forward and CyclePanels in
    // the mouse set, and Map in the keyboard set.
    Script.PressMouseButton(GLFW_MOUSE_BUTTON_2);
    Script.PressKey(GLFW_KEY_TAB);
    EXPECT_TRUE(Mouse.IsActionDown(EAction::Forward));
    EXPECT_FALSE(Keyboard.IsActionDown(EAction::Forward));
    EXPECT_TRUE(Mouse.IsActionDown(EAction::CyclePanels));
    EXPECT_TRUE(Keyboard.IsActionDown(EAction::Map));
    EXPECT_FALSE(Mouse.IsActionDown(EAction::Map));
    // Keyboard, mouse and joystick select sets 0, 1 and 2.
    EXPECT_EQ(&Joystick.ActiveSet(), &Bindings.Sets[2]);
    EXPECT_EQ(&Mouse.ActiveSet(), &Bindings.Sets[1]);
}

TEST_F(ActionInputTest, JoypadCodesNeverHoldAndTheGamepadActsThroughItsFixedMeanings)
{
    const FActionInput Joystick(Script.Backend(), Bindings, EInputDevice::Joystick);
    GLFWgamepadstate Pad = IdleGamepad();
    // Every gamepad button is pressed, and then RefreshInputState reads the pad into the input
    // state.
    for (unsigned char& Button : Pad.buttons)
    {
        Button = GLFW_PRESS;
    }
    Script.SetGamepad(Pad);
    RefreshInputState(Script.Backend(), 0);
    // Bindings on joypad codes (514, 512, 519) stay up although their buttons are pressed; Fire,
    // NextWeapon, Map and Inventory come from the gamepad's fixed meanings instead.
    EXPECT_FALSE(Joystick.IsActionDown(EAction::Forward));
    EXPECT_FALSE(Joystick.IsActionDown(EAction::StrafeLeft));
    EXPECT_FALSE(Joystick.IsActionDown(EAction::ToggleHiloSpeed));
    EXPECT_TRUE(Joystick.IsActionDown(EAction::Fire));
    EXPECT_TRUE(Joystick.IsActionDown(EAction::NextWeapon));
    EXPECT_TRUE(Joystick.IsActionDown(EAction::Map));
    EXPECT_TRUE(Joystick.IsActionDown(EAction::Inventory));
}
} // namespace
