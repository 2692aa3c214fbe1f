#pragma once

// Held inputs and actions, read through the input back end.

#include "Flow/Input/InputBindings.h"
#include "Platform/Input/InputBackend.h"

#include <cstdint>

// Whether the input of a code is held now. Axes, joypad codes and unused
// codes are never held; the wheel codes are held for the one pump of a wheel
// event. Bit 31 is ignored.
bool IsInputDown(FInputBackend& Backend, uint32_t Code);

// Actions as the player's controls bind them: the bindings are those of the
// device the settings select, so that the set a player edits and sees on the
// help page is the one that steers. A table edited in place (the key pages)
// is seen at once.
class FActionInput
{
public:
    FActionInput(FInputBackend& Backend, const FBindingTable& Bindings, EInputDevice Device)
        : Backend(Backend), Bindings(Bindings), Device(Device)
    {
    }

    bool IsActionDown(EAction Action) const;

    // The set now in use.
    const FBindingSet& ActiveSet() const { return BindingSetOf(Bindings, Device); }

    FInputBackend& GetBackend() const { return Backend; }

private:
    FInputBackend& Backend;
    const FBindingTable& Bindings;
    EInputDevice Device;
};

// The action of one set: the binding's inputs, a held chord suppressing its
// plain key, then the gamepad's fixed meaning.
bool IsActionDownInSet(FInputBackend& Backend, const FBindingSet& Set, EAction Action);
