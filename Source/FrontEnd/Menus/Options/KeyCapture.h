#pragma once

// Capturing a new binding on the key pages: the next key, mouse button or
// wheel step pressed after everything was released, with a modifier key
// held or alone, and storing it so that a pair of codes is bound to at most
// one action.

#include "FrontEnd/Menus/Options/OptionsContext.h"
#include "Services/Bindings.h"

#include <array>
#include <cstdint>
#include <optional>

// LEFT ALT, RIGHT ALT, LEFT SHIFT, RIGHT SHIFT, LEFT CTRL, RIGHT CTRL.
inline constexpr std::array<int32_t, 6> BindingModifierCodes = {28, 29, 30, 31, 34, 35};

struct FCaptureState
{
    // Set once nothing was held: the press that chose the row is not taken.
    bool bArmed = false;
    std::optional<int32_t> PendingModifier;
    FInputBinding Result;
};

// One step of the capture; true when Result holds the captured binding.
bool CaptureBindingInput(FCaptureState& State, const FCaptureSnapshot& Input);

// Makes Binding the action's binding and clears it from every other action.
// False, with nothing changed, when the action's binding is fixed or a fixed
// binding already holds the same codes.
bool StoreCapturedBinding(FBindingSet& Set, EAction Action, const FInputBinding& Binding);
