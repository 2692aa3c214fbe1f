/*
 * Samples the player's devices once into a steering action set: the bound actions, the virtual
 * cursor scaled to the view width, the sticks and gamepad fire, stamped with the given clock.
 */
#include "Flow/Level/SteeringActions.h"

#include "Flow/Input/ActionInput.h"
#include "Flow/Input/InputState.h"
#include "Flow/Window/VirtualScreen.h"

FSteeringActions ReadSteeringActions(const FActionInput& Input, float ViewWidth, uint32_t ClockMs)
{
    FSteeringActions Actions;
    Actions.bForward = Input.IsActionDown(EAction::Forward);
    Actions.bBackward = Input.IsActionDown(EAction::Backward);
    Actions.bLeft = Input.IsActionDown(EAction::Left);
    Actions.bRight = Input.IsActionDown(EAction::Right);
    Actions.bStrafeLeft = Input.IsActionDown(EAction::StrafeLeft);
    Actions.bStrafeRight = Input.IsActionDown(EAction::StrafeRight);
    Actions.bFire = Input.IsActionDown(EAction::Fire);
    const FVirtualPoint Cursor = GetVirtualCursor(Input.GetBackend(), ViewWidth);
    Actions.Cursor = {Cursor.X, Cursor.Y};
    Actions.bGamepadActivity = InputState.bGamepadActivitySteering;
    // The flag is cleared after copying, so one burst of gamepad activity is reported by one read
    // only.
    InputState.bGamepadActivitySteering = false;
    // Without a left stick vector, LeftStick and its strength keep their defaults; the right stick
    // is always taken raw from the axes.
    if (const std::optional<FStickVector> Left = GetStickVector())
    {
        Actions.LeftStick = FVector2{Left->X, Left->Y};
        Actions.LeftStickStrength = GetStickStrength();
    }
    Actions.RightStick = {InputState.GamepadState.axes[GLFW_GAMEPAD_AXIS_RIGHT_X],
                          InputState.GamepadState.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y]};
    Actions.bGamepadFire = GamepadActionDown(EAction::Fire);
    Actions.ClockMs = ClockMs;
    return Actions;
}
