#pragma once

// The process-wide input state that the event pump refreshes once per pump:
// the gamepad, the mouse wheel turned into one-pump events, the short and
// long presses of the gamepad's BACK and START buttons and the characters
// typed during the pump. Game thread only.

#include "Flow/Input/InputBindings.h"
#include "Platform/Input/InputBackend.h"

#include <cstdint>
#include <optional>
#include <string>

struct FInputState
{
    // The gamepad at the latest refresh; all zero when none is connected.
    GLFWgamepadstate GamepadState{};
    GLFWgamepadstate PreviousGamepadState{};
    double WheelUpTotal = 0.0;
    double WheelDownTotal = 0.0;
    // The wheel event of the current pump: 1024 or 1025.
    std::optional<int32_t> PendingWheelCode;
    uint32_t BackPressMs = 0;
    uint32_t StartPressMs = 0;
    bool bBackLongFired = false;
    bool bStartLongFired = false;
    bool bPadCyclePanels = false;
    bool bPadPanelHelp = false;
    bool bPadMenu = false;
    bool bPadHelp = false;
    // Sticky: set when the gamepad is used, cleared by the steering and the
    // menus once they have noticed.
    bool bGamepadActivitySteering = false;
    bool bGamepadActivityMenus = false;
    // Characters typed during the latest pump, for text entry.
    std::u32string TypedCharacters;
};

extern FInputState InputState;

// Restores the whole input state when it leaves scope (tests).
class FScopedInputState
{
public:
    FScopedInputState();
    ~FScopedInputState();
    FScopedInputState(const FScopedInputState&) = delete;
    FScopedInputState& operator=(const FScopedInputState&) = delete;

private:
    FInputState Saved;
};

// One scroll step: up goes to the up total, everything else to the down total.
void OnScroll(double XOffset, double YOffset);

// Once per pump, after the window events were processed, with the game clock.
void RefreshInputState(FInputBackend& Backend, uint32_t NowMs);

// The fixed gamepad meaning of an action.
bool GamepadActionDown(EAction Action);

// Left bumper, or a wheel-up event when no binding of the set uses the wheel
// up code.
bool PreviousWeaponRequested(const FBindingSet& Set);

struct FStickVector
{
    float X = 0.0f;
    float Y = 0.0f;
};

// The left stick outside its dead zone of 0.2.
std::optional<FStickVector> GetStickVector();

// The left stick's deflection beyond the dead zone, 0..1.
float GetStickStrength();
