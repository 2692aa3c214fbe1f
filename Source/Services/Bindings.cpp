#include "Services/Bindings.h"

namespace
{
constexpr int32_t Fixed = static_cast<int32_t>(FixedBindingMark);

constexpr FInputBinding Plain(int32_t Code, int32_t Second = 0)
{
    return {Code, Second};
}

// A fixed binding carries the mark in both codes when it has no second code;
// a fixed chord keeps its second code as it is.
constexpr FInputBinding Locked(int32_t Code, int32_t Second = 0)
{
    return {Code | Fixed, Second == 0 ? Fixed : Second};
}

// Rows 12 and 16..25 are the same in every set: help, the weapon keys 1..9
// and panel help, all fixed.
constexpr FBindingSet WithSharedRows(FBindingSet Set)
{
    Set[0] = Locked(0);
    Set[12] = Locked(16);
    for (int32_t Slot = 0; Slot < 9; ++Slot)
    {
        Set[16 + Slot] = Locked(49 + Slot);
    }
    Set[25] = Locked(17);
    return Set;
}

constexpr FBindingSet MakeKeyboardDefaults()
{
    FBindingSet Set{};
    Set[1] = Plain(259);
    Set[2] = Plain(87);
    Set[3] = Plain(83);
    Set[4] = Plain(65, 30);
    Set[5] = Plain(68, 30);
    Set[6] = Plain(65);
    Set[7] = Plain(68);
    Set[8] = Plain(1025);
    Set[9] = Plain(28);
    Set[10] = Plain(15);
    Set[11] = Plain(73);
    Set[13] = Plain(80);
    Set[14] = Plain(96);
    Set[15] = Plain(1);
    return WithSharedRows(Set);
}

constexpr FBindingSet MakeMouseDefaults()
{
    FBindingSet Set{};
    Set[1] = Plain(259);
    Set[2] = Plain(260);
    Set[3] = Plain(208);
    Set[4] = Locked(0);
    Set[5] = Locked(0);
    Set[6] = Plain(203);
    Set[7] = Plain(205);
    Set[8] = Plain(14);
    Set[9] = Plain(209);
    Set[10] = Plain(77);
    Set[11] = Plain(73);
    Set[13] = Plain(80);
    Set[14] = Plain(15);
    Set[15] = Plain(1);
    return WithSharedRows(Set);
}

constexpr FBindingSet MakeJoypadDefaults()
{
    FBindingSet Set{};
    Set[1] = Plain(516);
    Set[2] = Locked(514);
    Set[3] = Locked(515);
    Set[4] = Locked(512);
    Set[5] = Locked(513);
    // Strafing is the turn input with gamepad input 5 held; the chord keeps
    // its second code so that its name and the settings file show it.
    Set[6] = Locked(512, 517);
    Set[7] = Locked(513, 517);
    Set[8] = Plain(518);
    Set[9] = Plain(519);
    Set[10] = Plain(77);
    Set[11] = Plain(73);
    Set[13] = Plain(80);
    Set[14] = Plain(15);
    Set[15] = Plain(1);
    return WithSharedRows(Set);
}

size_t SetIndexOf(EInputDevice Device)
{
    switch (Device)
    {
    case EInputDevice::Mouse:
        return 1;
    case EInputDevice::Joystick:
        return 2;
    default:
        return 0;
    }
}
} // namespace

const FBindingSet DefaultKeyboardBindings = MakeKeyboardDefaults();
const FBindingSet DefaultMouseBindings = MakeMouseDefaults();
const FBindingSet DefaultJoypadBindings = MakeJoypadDefaults();

FBindingTable DefaultBindingTable()
{
    return {{DefaultKeyboardBindings, DefaultMouseBindings, DefaultJoypadBindings}};
}

const FBindingSet& BindingSetOf(const FBindingTable& Table, EInputDevice Device)
{
    return Table.Sets[SetIndexOf(Device)];
}

FBindingSet& BindingSetOf(FBindingTable& Table, EInputDevice Device)
{
    return Table.Sets[SetIndexOf(Device)];
}
