/*
 * Builds the menu host that menu loops use to reach the game. In each frame, Pump runs the event
 * pump and notes whether any new key arrived. Read then gathers the keys, pointer, gamepad, typed
 * text and clock into one frame input. The lambdas share one heap state holding the back end and a
 * key snapshot, so every copy of the host sees the same snapshot.
 */
#include "Flow/Menus/GameMenuHost.h"

#include "Flow/Clock/FrameClock.h"
#include "Flow/Input/InputState.h"
#include "Flow/Input/KeySnapshot.h"
#include "Flow/Window/EventPump.h"
#include "Flow/Window/VirtualScreen.h"
#include "Services/GameClock.h"
#include "Sound/System/SoundSystem.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <functional>
#include <memory>

namespace
{
// Only the d-pad, A, B and the left stick reach the menus; other buttons are ignored.
FMenuPad PadOf(const GLFWgamepadstate& State)
{
    FMenuPad Pad;
    Pad.bUp = State.buttons[GLFW_GAMEPAD_BUTTON_DPAD_UP] == GLFW_PRESS;
    Pad.bDown = State.buttons[GLFW_GAMEPAD_BUTTON_DPAD_DOWN] == GLFW_PRESS;
    Pad.bLeft = State.buttons[GLFW_GAMEPAD_BUTTON_DPAD_LEFT] == GLFW_PRESS;
    Pad.bRight = State.buttons[GLFW_GAMEPAD_BUTTON_DPAD_RIGHT] == GLFW_PRESS;
    Pad.bA = State.buttons[GLFW_GAMEPAD_BUTTON_A] == GLFW_PRESS;
    Pad.bB = State.buttons[GLFW_GAMEPAD_BUTTON_B] == GLFW_PRESS;
    Pad.StickX = State.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
    Pad.StickY = State.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
    return Pad;
}

// The menu keys as Key reads them, the left button as Button does: held, or
// gone down since the last poll.
FMenuKeys ReadKeys(FInputBackend& Backend, const std::function<bool(int32_t)>& Key,
                   const std::function<bool(int32_t)>& Button)
{
    // Alt+Enter switches full screen in the pump; it must not choose too.
    const bool bAlt = Backend.IsKeyDown(GLFW_KEY_LEFT_ALT) || Backend.IsKeyDown(GLFW_KEY_RIGHT_ALT);
    FMenuKeys Keys;
    Keys.bEscape = Key(GLFW_KEY_ESCAPE);
    Keys.bBackspace = Key(GLFW_KEY_BACKSPACE);
    Keys.bSpace = Key(GLFW_KEY_SPACE);
    Keys.bEnter = !bAlt && Key(GLFW_KEY_ENTER);
    Keys.bKeypadEnter = !bAlt && Key(GLFW_KEY_KP_ENTER);
    Keys.bUp = Key(GLFW_KEY_UP);
    Keys.bDown = Key(GLFW_KEY_DOWN);
    Keys.bLeft = Key(GLFW_KEY_LEFT);
    Keys.bRight = Key(GLFW_KEY_RIGHT);
    Keys.bDelete = Key(GLFW_KEY_DELETE);
    Keys.bHome = Key(GLFW_KEY_HOME);
    Keys.bEnd = Key(GLFW_KEY_END);
    Keys.bMouseLeft = Button(GLFW_MOUSE_BUTTON_LEFT);
    return Keys;
}

// State shared by the host's closures; the snapshot starts from the back end's keys when the host
// is made.
struct FHostState
{
    explicit FHostState(FInputBackend& InBackend) : Backend(InBackend), Snapshot(InBackend) {}

    FInputBackend& Backend;
    FKeySnapshot Snapshot;
    bool bAnyNewInput = false;
};
} // namespace

FMenuHost MakeGameMenuHost(FInputBackend& Backend)
{
    const auto State = std::make_shared<FHostState>(Backend);
    FMenuHost Host;
    // Read reports the bAnyNewInput of the last Pump, so Pump must come first in each frame.
    Host.Pump = [State]
    {
        PumpEvents(State->Backend);
        State->bAnyNewInput = State->Snapshot.AnyNewKey();
    };
    Host.Read = [State]
    {
        FInputBackend& Input = State->Backend;
        FMenuFrameInput Frame;
        Frame.bShouldClose = Input.GetWindowStatus().bShouldClose;
        Frame.bAbort = PumpState.bPumpAbort;
        Frame.bAnyNewInput = State->bAnyNewInput;
        // The keys are read twice with different predicates: Keys holds what is down now and
        // WentDown only what went down since the last poll; both drop Enter while Alt is held.
        Frame.Keys = ReadKeys(Input, Input.IsKeyDown, Input.IsMouseButtonDown);
        Frame.WentDown = ReadKeys(Input, Input.KeyWentDown, Input.MouseButtonWentDown);
        const FVirtualPoint Cursor = GetVirtualCursor(Input, MenuLogicalWidth);
        Frame.CursorX = Cursor.X;
        Frame.CursorY = Cursor.Y;
        Frame.Pad = PadOf(InputState.GamepadState);
        // The previous pad lets a loop detect a press as a change between the two states.
        Frame.PreviousPad = PadOf(InputState.PreviousGamepadState);
        Frame.bPadMenu = InputState.bPadMenu;
        Frame.Typed = InputState.TypedCharacters;
        Frame.NowMs = GameClockMs();
        return Frame;
    };
    Host.SetCursor = [State](int32_t X, int32_t Y) { SetVirtualCursor(State->Backend, X, Y); };
    // Silent when no sound system is published; the pan is passed through unchanged.
    Host.PlaySound = [](std::string_view Name, int32_t Pan)
    {
        if (ActiveSoundSystem)
        {
            ActiveSoundSystem->Mixer.Play(ActiveSoundSystem->FindSample(Name), false, 191, 0xFFFF, std::nullopt, Pan,
                                          0.0f);
        }
    };
    Host.FramePeriodMs = MonitorFramePeriodMs(State->Backend);
    // A pointer to the global flag, so menu loops see the live value rather than a copy taken
    // here.
    Host.bGamepadActivityMenus = &InputState.bGamepadActivityMenus;
    return Host;
}
