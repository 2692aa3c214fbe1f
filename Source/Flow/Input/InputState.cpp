/*
 * Keeps the single process-wide input state up to date and answers gamepad questions from it.
 * OnScroll adds scroll steps to an up total and a down total. Once per pump, RefreshInputState
 * turns those totals into at most one wheel event, moves the current gamepad reading to the
 * previous slot, reads a new one and derives the short and long presses of BACK and START from
 * that pair. The query functions only read what the latest refresh stored. FScopedInputState
 * copies the whole state and writes it back when it is destroyed.
 */
#include "Flow/Input/InputState.h"

#include "Flow/Input/InputCodes.h"

#include <algorithm>
#include <cmath>

FInputState InputState;

// The copy is taken here, so everything changed during the scope is undone by the destructor,
// including the wheel totals, the press timers and the typed characters.
FScopedInputState::FScopedInputState() : Saved(InputState) {}

FScopedInputState::~FScopedInputState()
{
    InputState = Saved;
}

namespace
{
constexpr float StickDeadZone = 0.2f;
// A trigger counts as pulled from 0.5 onward; the all-zero state used when no gamepad is connected
// stays below this.
constexpr float TriggerThreshold = 0.5f;
constexpr uint32_t LongPressMs = 500;

bool ButtonHeld(const GLFWgamepadstate& State, int32_t Button)
{
    return State.buttons[Button] == GLFW_PRESS;
}

float StickLength(const GLFWgamepadstate& State, int32_t AxisX, int32_t AxisY)
{
    // Length of the stick vector; for example, axes of (0.3, 0.4) give 0.5.
    return std::sqrt(State.axes[AxisX] * State.axes[AxisX] + State.axes[AxisY] * State.axes[AxisY]);
}

// A wheel event lasts one pump and is followed by at least one pump without.
void RefreshWheel()
{
    // Clearing the previous pump's event and returning leaves one pump with no event, so two wheel
    // clicks arrive as two separate events rather than as one held code.
    if (InputState.PendingWheelCode)
    {
        InputState.PendingWheelCode.reset();
        return;
    }
    // Up is served before down. For example, an up total of 2.5 gives events on pumps 1 and 3,
    // then nothing, leaving 0.5 until further scrolling.
    if (InputState.WheelUpTotal >= 1.0)
    {
        InputState.WheelUpTotal -= 1.0;
        InputState.PendingWheelCode = static_cast<int32_t>(InputWheelUp);
    }
    else if (InputState.WheelDownTotal >= 1.0)
    {
        InputState.WheelDownTotal -= 1.0;
        InputState.PendingWheelCode = static_cast<int32_t>(InputWheelDown);
    }
}

// A short press acts at release, a long one once when it reaches 500 ms.
void RefreshPressLength(int32_t Button, uint32_t NowMs, uint32_t& PressMs, bool& bLongFired, bool& bShort, bool& bLong)
{
    // Must run after RefreshInputState has shifted the readings, because the edges come from
    // comparing the previous reading with the current one.
    const bool bNow = ButtonHeld(InputState.GamepadState, Button);
    const bool bBefore = ButtonHeld(InputState.PreviousGamepadState, Button);
    // bLong is a pulse that lasts one pump.
    bLong = false;
    if (bNow && !bBefore)
    {
        PressMs = NowMs;
        bLongFired = false;
        bShort = false;
    }
    else if (bNow && bBefore)
    {
        // The unsigned subtraction stays correct when the clock wraps. For example, a press at
        // 1000 that is still held at 1500 fires the long press once, and bLongFired blocks any
        // repeat.
        if (!bLongFired && NowMs - PressMs >= LongPressMs)
        {
            bLong = true;
            bLongFired = true;
        }
        bShort = false;
    }
    else if (bBefore)
    {
        // This is the release pump: for example, a release after 400 ms gives a short press for
        // this one pump, while a release after a long press gives none.
        bShort = !bLongFired;
    }
    else
    {
        bShort = false;
    }
}

bool GamepadInUse(const GLFWgamepadstate& State)
{
    const bool bButton = std::any_of(std::begin(State.buttons), std::end(State.buttons),
                                     [](unsigned char Button) { return Button == GLFW_PRESS; });
    return bButton || StickLength(State, GLFW_GAMEPAD_AXIS_LEFT_X, GLFW_GAMEPAD_AXIS_LEFT_Y) >= StickDeadZone ||
           StickLength(State, GLFW_GAMEPAD_AXIS_RIGHT_X, GLFW_GAMEPAD_AXIS_RIGHT_Y) >= StickDeadZone ||
           State.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] >= TriggerThreshold ||
           State.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] >= TriggerThreshold;
}
} // namespace

void OnScroll(double XOffset, double YOffset)
{
    (void)XOffset;
    // A non-finite step from a broken driver would poison the totals for good.
    if (!std::isfinite(YOffset))
    {
        return;
    }
    if (YOffset > 0.0)
    {
        InputState.WheelUpTotal += std::fabs(YOffset);
    }
    else
    {
        InputState.WheelDownTotal += std::fabs(YOffset);
    }
}

void RefreshInputState(FInputBackend& Backend, uint32_t NowMs)
{
    RefreshWheel();
    InputState.PreviousGamepadState = InputState.GamepadState;
    // A disconnected gamepad reads as all zero. A button that was held at the moment of
    // disconnection therefore shows a release edge, and can produce a short press.
    InputState.GamepadState = Backend.ReadGamepad().value_or(GLFWgamepadstate{});
    // BACK: a short press cycles the panels and a long press opens panel help. START: a short
    // press opens the menu and a long press opens help.
    RefreshPressLength(GLFW_GAMEPAD_BUTTON_BACK, NowMs, InputState.BackPressMs, InputState.bBackLongFired,
                       InputState.bPadCyclePanels, InputState.bPadPanelHelp);
    RefreshPressLength(GLFW_GAMEPAD_BUTTON_START, NowMs, InputState.StartPressMs, InputState.bStartLongFired,
                       InputState.bPadMenu, InputState.bPadHelp);
    // The activity flags are only ever set here; clearing them is left to their readers.
    if (GamepadInUse(InputState.GamepadState))
    {
        InputState.bGamepadActivitySteering = true;
        InputState.bGamepadActivityMenus = true;
    }
}

bool GamepadActionDown(EAction Action)
{
    const GLFWgamepadstate& Pad = InputState.GamepadState;
    switch (Action)
    {
    case EAction::Fire:
        // Fire comes from either button A or the right trigger.
        return ButtonHeld(Pad, GLFW_GAMEPAD_BUTTON_A) || Pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] >= TriggerThreshold;
    case EAction::NextWeapon:
        return ButtonHeld(Pad, GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
    case EAction::Map:
        return ButtonHeld(Pad, GLFW_GAMEPAD_BUTTON_B);
    case EAction::Inventory:
        return ButtonHeld(Pad, GLFW_GAMEPAD_BUTTON_Y);
    case EAction::Help:
        // These four are the one-pump pulses from RefreshPressLength, not held states.
        return InputState.bPadHelp;
    case EAction::CyclePanels:
        return InputState.bPadCyclePanels;
    case EAction::Menu:
        return InputState.bPadMenu;
    case EAction::PanelHelp:
        return InputState.bPadPanelHelp;
    default:
        return false;
    }
}

bool PreviousWeaponRequested(const FBindingSet& Set)
{
    if (ButtonHeld(InputState.GamepadState, GLFW_GAMEPAD_BUTTON_LEFT_BUMPER))
    {
        return true;
    }
    // Both codes are compared after masking with InputCodeMask, so a fixed binding to wheel up
    // also makes the wheel-up event belong to that binding.
    const bool bWheelUpBound =
        std::any_of(Set.begin(), Set.end(),
                    [](const FInputBinding& Binding)
                    {
                        return (static_cast<uint32_t>(Binding.Primary) & InputCodeMask) == InputWheelUp ||
                               (static_cast<uint32_t>(Binding.Secondary) & InputCodeMask) == InputWheelUp;
                    });
    return !bWheelUpBound && InputState.PendingWheelCode == static_cast<int32_t>(InputWheelUp);
}

std::optional<FStickVector> GetStickVector()
{
    const GLFWgamepadstate& Pad = InputState.GamepadState;
    if (StickLength(Pad, GLFW_GAMEPAD_AXIS_LEFT_X, GLFW_GAMEPAD_AXIS_LEFT_Y) < StickDeadZone)
    {
        return std::nullopt;
    }
    // The axes are returned as read, not rescaled past the dead zone.
    return FStickVector{Pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X], Pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]};
}

float GetStickStrength()
{
    const float Length = StickLength(InputState.GamepadState, GLFW_GAMEPAD_AXIS_LEFT_X, GLFW_GAMEPAD_AXIS_LEFT_Y);
    // For example, a length of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. A length below 0.2 clamps to 0,
    // and a diagonal longer than 1 clamps to 1.
    return std::clamp((Length - StickDeadZone) / (1.0f - StickDeadZone), 0.0f, 1.0f);
}
