#include "FrontEnd/Menus/Options/KeyCapture.h"

#include <algorithm>

namespace
{
constexpr int32_t FirstMouseButtonCode = 259;
constexpr int32_t FifthMouseButtonCode = 1026;

bool IsModifier(int32_t Code)
{
    return std::find(BindingModifierCodes.begin(), BindingModifierCodes.end(), Code) != BindingModifierCodes.end();
}

bool NothingHeld(const FCaptureSnapshot& Input)
{
    return Input.HeldKeys.empty() &&
           std::none_of(Input.MouseButtons.begin(), Input.MouseButtons.end(), std::identity{}) &&
           !Input.PendingWheelCode;
}

// Nothing is held but what went down since the last pump: the press that
// chose the row is over, and a key pressed within the same slow frame came
// after it.
bool NothingHeldFromBefore(const FCaptureSnapshot& Input)
{
    const auto IsNew = [&](int32_t Code)
    { return std::find(Input.NewKeys.begin(), Input.NewKeys.end(), Code) != Input.NewKeys.end(); };
    bool bButtonsNew = true;
    for (size_t Button = 0; Button < Input.MouseButtons.size(); ++Button)
    {
        bButtonsNew = bButtonsNew && (!Input.MouseButtons[Button] || Input.NewMouseButtons[Button]);
    }
    return std::all_of(Input.HeldKeys.begin(), Input.HeldKeys.end(), IsNew) && bButtonsNew && !Input.PendingWheelCode;
}

std::optional<int32_t> HeldModifier(const FCaptureSnapshot& Input)
{
    for (const int32_t Code : BindingModifierCodes)
    {
        if (std::find(Input.HeldKeys.begin(), Input.HeldKeys.end(), Code) != Input.HeldKeys.end())
        {
            return Code;
        }
    }
    return std::nullopt;
}

// Keys first in table order, then mouse buttons 1 to 4, button 5, the wheel.
std::optional<int32_t> MainInput(const FCaptureSnapshot& Input)
{
    for (const int32_t Code : Input.HeldKeys)
    {
        if (!IsModifier(Code))
        {
            return Code;
        }
    }
    for (int32_t Button = 0; Button < 4; ++Button)
    {
        if (Input.MouseButtons[static_cast<size_t>(Button)])
        {
            return FirstMouseButtonCode + Button;
        }
    }
    if (Input.MouseButtons[4])
    {
        return FifthMouseButtonCode;
    }
    return Input.PendingWheelCode;
}

bool SameCodes(const FInputBinding& A, const FInputBinding& B)
{
    return BindingCode(A.Primary) == BindingCode(B.Primary) && BindingCode(A.Secondary) == BindingCode(B.Secondary);
}
} // namespace

bool CaptureBindingInput(FCaptureState& State, const FCaptureSnapshot& Input)
{
    if (!State.bArmed)
    {
        State.bArmed = NothingHeldFromBefore(Input);
        // A press that came within the step that found the choice let go is
        // taken now: by the next step it may be over.
        if (!State.bArmed || NothingHeld(Input))
        {
            return false;
        }
    }
    const std::optional<int32_t> Modifier = HeldModifier(Input);
    if (const std::optional<int32_t> Main = MainInput(Input))
    {
        State.Result = {*Main, Modifier.value_or(0)};
        return true;
    }
    if (Modifier)
    {
        State.PendingModifier = Modifier;
        return false;
    }
    // A modifier pressed and released alone becomes a binding of its own.
    State.Result = {State.PendingModifier.value_or(0), 0};
    return State.PendingModifier.has_value();
}

bool StoreCapturedBinding(FBindingSet& Set, EAction Action, const FInputBinding& Binding)
{
    const size_t Index = static_cast<size_t>(Action);
    if (Index >= Set.size() || Set[Index].IsFixed())
    {
        return false;
    }
    const auto FixedTwin = [&](const FInputBinding& Other) { return Other.IsFixed() && SameCodes(Other, Binding); };
    if (std::any_of(Set.begin(), Set.end(), FixedTwin))
    {
        return false;
    }
    for (FInputBinding& Other : Set)
    {
        if (SameCodes(Other, Binding))
        {
            Other = {};
        }
    }
    Set[Index] = Binding;
    return true;
}
