#pragma once

// The 26 game actions and the bindings that map input codes to them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

// Primary must be held, and Secondary with it unless it is 0. Bit 31 of
// Primary marks a binding the settings file cannot change.
struct FInputBinding
{
    int32_t Primary = 0;
    int32_t Secondary = 0;

    friend bool operator==(const FInputBinding&, const FInputBinding&) = default;
};

// One device's bindings, indexed by EAction.
using FBindingSet = std::array<FInputBinding, ActionCount>;

// The three device sets in the settings' order: keyboard, mouse, joypad.
struct FBindingTable
{
    std::array<FBindingSet, 3> Sets;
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

// "LEFT SHIFT + A" style name of a binding; bit 31 never shows.
std::string BindingName(const FInputBinding& Binding);

struct FActionLabel
{
    uint8_t Action = 0;
    std::string_view Name;
};

// Display rows of the actions: the help page shows all, the key pages the
// last fourteen.
extern const std::array<FActionLabel, 25> ActionLabels;
