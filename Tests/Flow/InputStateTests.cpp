/*
 * Drives the global input state through a scripted backend and checks what one refresh makes of
 * it: wheel notches turned into one-pump key codes, short and long presses of BACK and START timed
 * on a wrapping millisecond clock, the stick's dead zone and strength, the sticky gamepad-activity
 * flags, and weapon changes from bumpers or the wheel. The fixture's Pump is one frame: it
 * refreshes from the script at a given time and returns the wheel code left pending. FKeySnapshot
 * is checked apart from the refresh: it reads keys and mouse through the backend but sees the
 * gamepad only as of the latest pump.
 */
#include "Flow/Input/InputCodes.h"
#include "Flow/Input/InputState.h"
#include "Flow/Input/KeySnapshot.h"
#include "Support/ScriptedInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class InputStateTest : public ::testing::Test
{
protected:
    // Kept for the whole test, since the tests below read and write the global InputState directly
    // between pumps.
    FScopedInputState KeepInputState;
    FScriptedInput Script;

    // One frame of input: the refresh reads the scripted backend at NowMs, and the wheel code left
    // pending, if any, is returned so a test can follow the queue one pump at a time.
    std::optional<int32_t> Pump(uint32_t NowMs = 0)
    {
        RefreshInputState(Script.Backend(), NowMs);
        return InputState.PendingWheelCode;
    }

    void HoldButton(int32_t Button, bool bHeld)
    {
        // Starts from the pad the script already holds, so buttons and axes set earlier stay as
        // they were; with no pad yet it starts from an idle one.
        GLFWgamepadstate Pad = Script.State().Gamepad.value_or(IdleGamepad());
        Pad.buttons[Button] = bHeld ? GLFW_PRESS : GLFW_RELEASE;
        Script.SetGamepad(Pad);
    }

    void SetAxes(float LeftX, float LeftY, float RightTrigger = -1.0f)
    {
        // Unlike HoldButton this starts from an idle pad, so any held button is dropped; the
        // trigger's default of -1 is its rest position.
        GLFWgamepadstate Pad = IdleGamepad();
        Pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = LeftX;
        Pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = LeftY;
        Pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = RightTrigger;
        Script.SetGamepad(Pad);
    }
};

TEST_F(InputStateTest, EachWheelNotchIsOnePumpFollowedByOneWithout)
{
    OnScroll(0.0, 1.0);
    OnScroll(0.0, 1.0);
    // Two notches up queue two 1024 codes; each is served by one pump, the pump after it returns
    // nothing, and after that the queue is empty.
    const std::vector<std::optional<int32_t>> Expected = {1024, std::nullopt, 1024, std::nullopt, std::nullopt};
    for (const std::optional<int32_t>& Want : Expected)
    {
        EXPECT_EQ(Pump(), Want);
    }
}

TEST_F(InputStateTest, WheelUpIsServedBeforeDownAndHalfNotchesAccumulate)
{
    // Down arrives first, yet up (1024) is served before down (1025), each followed by an empty
    // pump.
    OnScroll(0.0, -1.0);
    OnScroll(3.0, 1.0);
    EXPECT_EQ(Pump(), 1024);
    EXPECT_EQ(Pump(), std::nullopt);
    EXPECT_EQ(Pump(), 1025);
    EXPECT_EQ(Pump(), std::nullopt);

    // Half a notch stays in the total and yields nothing; the second half brings it to 1.0 and one
    // 1024.
    OnScroll(0.0, 0.5);
    EXPECT_EQ(Pump(), std::nullopt);
    OnScroll(0.0, 0.5);
    EXPECT_EQ(Pump(), 1024);
    // A zero step counts as down, like every step that is not up.
    OnScroll(0.0, 0.0);
    EXPECT_DOUBLE_EQ(InputState.WheelDownTotal, 0.0);
    // NaN is a step that is not up, yet the down total still reads 0.0 after it.
    OnScroll(0.0, std::nan(""));
    EXPECT_DOUBLE_EQ(InputState.WheelDownTotal, 0.0);
}

// BACK: a short press cycles the panels at release; a long one shows the
// panel help once at 500 ms and nothing at release. START does the same with
// the menu and the help.
TEST_F(InputStateTest, ShortAndLongPressesOfBackAndStart)
{
    // Member pointers let one loop check each button against its own short and long flags.
    const struct
    {
        int32_t Button;
        bool FInputState::*Short;
        bool FInputState::*Long;
    } Buttons[] = {
        {GLFW_GAMEPAD_BUTTON_BACK, &FInputState::bPadCyclePanels, &FInputState::bPadPanelHelp},
        {GLFW_GAMEPAD_BUTTON_START, &FInputState::bPadMenu, &FInputState::bPadHelp},
    };
    for (const auto& Case : Buttons)
    {
        // An idle pump first, so the press seen at the next pump has a released state before it.
        Pump(1000);
        HoldButton(Case.Button, true);
        Pump(1000);
        // Pressed at 1000, so at 1499 it has been held 499 ms, one short of the long-press limit.
        Pump(1499);
        EXPECT_FALSE(InputState.*Case.Long);
        HoldButton(Case.Button, false);
        Pump(1499);
        EXPECT_TRUE(InputState.*Case.Short) << "short press acts at release";
        EXPECT_FALSE(InputState.*Case.Long);
        Pump(1510);
        EXPECT_FALSE(InputState.*Case.Short) << "for one pump only";

        HoldButton(Case.Button, true);
        // Pressed at 2000; the pump at 2500 is exactly 500 ms on, which already counts as long.
        Pump(2000);
        Pump(2500);
        EXPECT_TRUE(InputState.*Case.Long) << "long press acts at 500 ms";
        Pump(2600);
        EXPECT_FALSE(InputState.*Case.Long) << "once";
        HoldButton(Case.Button, false);
        Pump(2700);
        EXPECT_FALSE(InputState.*Case.Short) << "nothing at the release of a long press";
        EXPECT_FALSE(InputState.*Case.Long);
    }
}

TEST_F(InputStateTest, LongPressTimingSurvivesTheClockWrapping)
{
    // 0xFFFFFF00 is 256 ms before the 32-bit clock wraps, so 500 ms later the time reads 244;
    // unsigned subtraction 244 - 0xFFFFFF00 still gives 500.
    Pump(0xFFFFFF00u);
    HoldButton(GLFW_GAMEPAD_BUTTON_BACK, true);
    Pump(0xFFFFFF00u);
    Pump(0xFFFFFF00u + 500u);
    EXPECT_TRUE(InputState.bPadPanelHelp);
}

TEST_F(InputStateTest, NoGamepadLeavesEveryGamepadQueryFalse)
{
    Script.SetGamepad(std::nullopt);
    // A stale press left in the stored pad state; the refresh must not act on it once the backend
    // reports no pad.
    InputState.GamepadState.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    Pump();
    EXPECT_FALSE(GamepadActionDown(EAction::Fire));
    // A second pump, so that both the current and the previous pad state come from refreshes
    // without a pad.
    Pump();
    for (uint8_t Action = 0; Action < ActionCount; ++Action)
    {
        EXPECT_FALSE(GamepadActionDown(static_cast<EAction>(Action))) << int(Action);
    }
    EXPECT_FALSE(GetStickVector().has_value());
    EXPECT_EQ(GetStickStrength(), 0.0f);
    EXPECT_FALSE(InputState.bGamepadActivitySteering);
    FKeySnapshot Snapshot(Script.Backend());
    EXPECT_FALSE(Snapshot.ReadCurrent()[SnapshotGamepadBit]);
}

TEST_F(InputStateTest, StickDeadZoneAndStrength)
{
    // The cases fit strength = (length - 0.2) / 0.8 held to 0..1: (0.12, 0.16) has length 0.2, so
    // a vector comes back with strength 0; (0, -0.6) gives 0.4 / 0.8 = 0.5; (1, 1) has length
    // about 1.41 and is held to 1; (0.19, 0) gives no vector at all.
    const struct
    {
        float X;
        float Y;
        bool bVector;
        float Strength;
    } Cases[] = {
        {0.0f, 0.0f, false, 0.0f}, {0.19f, 0.0f, false, 0.0f}, {0.12f, 0.16f, true, 0.0f},
        {0.0f, -0.6f, true, 0.5f}, {1.0f, 0.0f, true, 1.0f},   {1.0f, 1.0f, true, 1.0f},
    };
    for (const auto& Case : Cases)
    {
        SetAxes(Case.X, Case.Y);
        Pump();
        const std::optional<FStickVector> Vector = GetStickVector();
        EXPECT_EQ(Vector.has_value(), Case.bVector) << Case.X << "," << Case.Y;
        if (Vector)
        {
            // The vector is the raw axes, not scaled by strength nor normalised.
            EXPECT_EQ(Vector->X, Case.X);
            EXPECT_EQ(Vector->Y, Case.Y);
        }
        EXPECT_NEAR(GetStickStrength(), Case.Strength, 1e-6f);
    }
}

TEST_F(InputStateTest, GamepadUseSetsBothStickyActivityFlags)
{
    // A stick at 0.1 with a trigger below 0.5 is no use; a trigger of 0.5 or a stick at 0.2 is.
    const struct
    {
        float X;
        float RightTrigger;
        bool bActive;
    } Cases[] = {{0.1f, -1.0f, false}, {0.1f, 0.49f, false}, {0.1f, 0.5f, true}, {0.2f, -1.0f, true}};
    for (const auto& Case : Cases)
    {
        // Cleared before each case because the flags, once set, stay set.
        InputState.bGamepadActivitySteering = false;
        InputState.bGamepadActivityMenus = false;
        SetAxes(Case.X, 0.0f, Case.RightTrigger);
        Pump();
        EXPECT_EQ(InputState.bGamepadActivitySteering, Case.bActive);
        EXPECT_EQ(InputState.bGamepadActivityMenus, Case.bActive);
    }
    SetAxes(0.0f, 0.0f);
    Pump();
    EXPECT_TRUE(InputState.bGamepadActivityMenus) << "only the readers clear them";
}

TEST_F(InputStateTest, RightTriggerFiresAndBumpersChangeWeapons)
{
    SetAxes(0.0f, 0.0f, 0.5f);
    Pump();
    EXPECT_TRUE(GamepadActionDown(EAction::Fire));
    HoldButton(GLFW_GAMEPAD_BUTTON_LEFT_BUMPER, true);
    Pump();
    // The left bumper asks for the previous weapon even when keyboard bindings are passed, and
    // does not read as NextWeapon.
    EXPECT_TRUE(PreviousWeaponRequested(DefaultKeyboardBindings));
    EXPECT_FALSE(GamepadActionDown(EAction::NextWeapon));
    // After the second pump the previous state is the first pump's pad, whose 0.5 trigger
    // HoldButton kept.
    EXPECT_EQ(InputState.PreviousGamepadState.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER], 0.5f);
}

TEST_F(InputStateTest, PreviousWeaponFollowsTheWheelUnlessABindingUsesIt)
{
    FBindingSet Set = DefaultKeyboardBindings;
    OnScroll(0.0, 1.0);
    Pump();
    EXPECT_TRUE(PreviousWeaponRequested(Set));
    // Once the Map action holds 1024, either with FixedBindingMark in its first slot or plain in
    // its second, the wheel code goes to that binding and no longer asks for a weapon.
    Set[static_cast<size_t>(EAction::Map)] = {static_cast<int32_t>(FixedBindingMark | 1024), 0};
    EXPECT_FALSE(PreviousWeaponRequested(Set));
    Set[static_cast<size_t>(EAction::Map)] = {77, 1024};
    EXPECT_FALSE(PreviousWeaponRequested(Set));
    // The pending wheel code lasts one pump.
    Pump();
    EXPECT_FALSE(PreviousWeaponRequested(DefaultKeyboardBindings));
}

TEST_F(InputStateTest, SnapshotReportsOnlyInputsPressedSinceTheLastLook)
{
    Script.PressKey(GLFW_KEY_A);
    FKeySnapshot Snapshot(Script.Backend());
    // A key held when the snapshot is built is recorded then, so it is not new.
    EXPECT_FALSE(Snapshot.AnyNewKey()) << "held before the snapshot";
    Script.ReleaseKey(GLFW_KEY_A);
    EXPECT_FALSE(Snapshot.AnyNewKey()) << "a release is not new";
    Script.PressKey(GLFW_KEY_A);
    // Key bits start at the space key: A (65) is bit 33, and the table below puts SPACE (32) at
    // bit 0 and MENU (348) at bit 316.
    EXPECT_TRUE(Snapshot.ReadCurrent()[GLFW_KEY_A - 32]);
    EXPECT_TRUE(Snapshot.AnyNewKey());
    EXPECT_FALSE(Snapshot.AnyNewKey()) << "the state was stored";

    const struct
    {
        std::function<void()> Press;
        size_t Bit;
    } Inputs[] = {
        {[&] { Script.PressKey(GLFW_KEY_SPACE); }, 0},
        {[&] { Script.PressKey(GLFW_KEY_MENU); }, 316},
        {[&] { Script.PressMouseButton(GLFW_MOUSE_BUTTON_1); }, SnapshotMouseLeftBit},
        {[&] { Script.PressMouseButton(GLFW_MOUSE_BUTTON_2); }, SnapshotMouseRightBit},
    };
    // Each input stays pressed, so each AnyNewKey sees only the one just added.
    for (const auto& Input : Inputs)
    {
        Input.Press();
        EXPECT_TRUE(Snapshot.ReadCurrent()[Input.Bit]) << Input.Bit;
        EXPECT_TRUE(Snapshot.AnyNewKey()) << Input.Bit;
    }
    Script.PressMouseButton(GLFW_MOUSE_BUTTON_3);
    EXPECT_FALSE(Snapshot.AnyNewKey()) << "the middle button is not watched";
}

TEST_F(InputStateTest, SnapshotSeesTheGamepadOnlyThroughTheLatestPump)
{
    FKeySnapshot Snapshot(Script.Backend());
    SetAxes(0.0f, 0.0f, 0.5f);
    EXPECT_FALSE(Snapshot.AnyNewKey()) << "the snapshot does not poll the gamepad";
    Pump();
    EXPECT_TRUE(Snapshot.AnyNewKey());
    HoldButton(GLFW_GAMEPAD_BUTTON_X, true);
    Pump();
    // The trigger already set the gamepad bit, so pressing X as well changes nothing.
    EXPECT_FALSE(Snapshot.AnyNewKey()) << "one bit for the whole gamepad";
}
} // namespace
