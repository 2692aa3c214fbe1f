/*
 * Answers whether an input code or a bound action is held. Keys and mouse buttons are read through
 * the back end, and the wheel is read from the input state's pending wheel code. An action is held
 * when its binding in the set is held, or else when the gamepad reports it. A chord binding needs
 * both of its inputs. A plain key gives way whenever another binding's chord on the same key is
 * held.
 */
#include "Flow/Input/ActionInput.h"

#include "Flow/Input/InputCodes.h"
#include "Flow/Input/InputState.h"

namespace
{
uint32_t CodeOf(int32_t Stored)
{
    // Masking off the high bit lets flagged and plain stored codes compare equal.
    return static_cast<uint32_t>(Stored) & InputCodeMask;
}

// A held chord such as LEFT SHIFT + A hides the plain A of another action.
bool ChordOverridesKey(FInputBackend& Backend, const FBindingSet& Set, uint32_t Primary)
{
    for (const FInputBinding& Binding : Set)
    {
        const uint32_t Second = CodeOf(Binding.Secondary);
        // Example: with Fire on A and another action on LEFT SHIFT + A, holding both hides Fire,
        // while A alone still fires. A binding with no secondary never matches here, so a plain
        // binding cannot hide itself.
        if (CodeOf(Binding.Primary) == Primary && Second != 0 && IsInputDown(Backend, Second))
        {
            return true;
        }
    }
    return false;
}

bool BindingHeld(FInputBackend& Backend, const FBindingSet& Set, const FInputBinding& Binding)
{
    const uint32_t Primary = CodeOf(Binding.Primary);
    if (Primary == 0 || !IsInputDown(Backend, Primary))
    {
        return false;
    }
    // A chord is held only while both of its inputs are down; chords are never hidden by other
    // bindings.
    if (const uint32_t Second = CodeOf(Binding.Secondary); Second != 0)
    {
        return IsInputDown(Backend, Second);
    }
    return !ChordOverridesKey(Backend, Set, Primary);
}
} // namespace

bool IsInputDown(FInputBackend& Backend, uint32_t Code)
{
    Code &= InputCodeMask;
    if (Code == InputMouseWheelAny || Code == InputWheelUp || Code == InputWheelDown)
    {
        const std::optional<int32_t>& Wheel = InputState.PendingWheelCode;
        // Wheel codes read as held only while a wheel event is pending. The any-wheel code matches
        // either direction, and each direction code matches only itself.
        return Wheel && (Code == InputMouseWheelAny || static_cast<uint32_t>(*Wheel) == Code);
    }
    if (Code == InputMouseExtra2)
    {
        return Backend.IsMouseButtonDown(GLFW_MOUSE_BUTTON_5);
    }
    // Codes below the mouse axes are keyboard codes, looked up in the key table; a code with no
    // entry is never held.
    if (Code < InputMouseXAxis)
    {
        const FKeyTableEntry* Entry = FindKeyTableEntry(Code);
        return Entry && Backend.IsKeyDown(Entry->GlfwKey);
    }
    if (Code >= InputMouseLeft && Code <= InputMouseExtra)
    {
        // The mouse button codes map in order onto GLFW's buttons, starting from button 1.
        return Backend.IsMouseButtonDown(GLFW_MOUSE_BUTTON_1 + static_cast<int32_t>(Code - InputMouseLeft));
    }
    return false;
}

bool IsActionDownInSet(FInputBackend& Backend, const FBindingSet& Set, EAction Action)
{
    const size_t Index = static_cast<size_t>(Action);
    if (Index < Set.size() && BindingHeld(Backend, Set, Set[Index]))
    {
        return true;
    }
    // The gamepad is still consulted when the set has no slot for the action or its binding is not
    // held.
    return GamepadActionDown(Action);
}

bool FActionInput::IsActionDown(EAction Action) const
{
    return IsActionDownInSet(Backend, ActiveSet(), Action);
}
