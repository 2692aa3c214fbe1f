#pragma once

// The game actions and the bindings that map input codes to them, as plain
// data: the input layer reads them and the settings file stores them, so
// they live below both.

#include <array>
#include <cstddef>
#include <cstdint>

enum class EAction : uint8_t
{
    None = 0,
    Fire = 1,
    Forward = 2,
    Backward = 3,
    Left = 4,
    Right = 5,
    StrafeLeft = 6,
    StrafeRight = 7,
    NextWeapon = 8,
    ToggleHiloSpeed = 9,
    Map = 10,
    Inventory = 11,
    Help = 12,
    Pause = 13,
    CyclePanels = 14,
    Menu = 15,
    Weapon1 = 16,
    Weapon2 = 17,
    Weapon3 = 18,
    Weapon4 = 19,
    Weapon5 = 20,
    Weapon6 = 21,
    Weapon7 = 22,
    Weapon8 = 23,
    Weapon9 = 24,
    PanelHelp = 25,
};

inline constexpr size_t ActionCount = 26;

// Which binding set the player's controls use; the values are those of the
// settings file.
enum class EInputDevice : uint8_t
{
    Keyboard = 1,
    Joystick = 2,
    Mouse = 3,
};

// Bit 31 of a stored code marks a binding the settings file cannot change;
// it is never part of the code, so every reader masks it off.
inline constexpr uint32_t FixedBindingMark = 0x80000000u;
inline constexpr uint32_t InputCodeMask = 0x7FFFFFFFu;

// The input code of a stored binding code, without the mark.
constexpr uint32_t BindingCode(int32_t Stored)
{
    return static_cast<uint32_t>(Stored) & InputCodeMask;
}

// Primary must be held, and Secondary with it unless it is 0. Bit 31 of
// Primary marks a fixed binding.
struct FInputBinding
{
    int32_t Primary = 0;
    int32_t Secondary = 0;

    bool IsFixed() const { return (static_cast<uint32_t>(Primary) & FixedBindingMark) != 0; }
    friend bool operator==(const FInputBinding&, const FInputBinding&) = default;
};

// One device's bindings, indexed by EAction.
using FBindingSet = std::array<FInputBinding, ActionCount>;

// The three device sets in the settings' order: keyboard, mouse, joypad.
struct FBindingTable
{
    std::array<FBindingSet, 3> Sets;

    friend bool operator==(const FBindingTable&, const FBindingTable&) = default;
};

extern const FBindingSet DefaultKeyboardBindings;
extern const FBindingSet DefaultMouseBindings;
extern const FBindingSet DefaultJoypadBindings;

// All three default sets.
FBindingTable DefaultBindingTable();

// The set that a device's controls use: keyboard first, then mouse, then
// joypad (so the joystick, device 2, takes the third set). Anything else
// falls back to the keyboard set.
const FBindingSet& BindingSetOf(const FBindingTable& Table, EInputDevice Device);
FBindingSet& BindingSetOf(FBindingTable& Table, EInputDevice Device);
