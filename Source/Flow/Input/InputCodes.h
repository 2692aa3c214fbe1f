#pragma once

// The input code space shared by every binding, the settings file and the
// key capture: 1..255 keys by the game's own key codes, 256..262 mouse axes
// and buttons, 512 + n gamepad input n, 1024..1026 wheel up, wheel down and
// the fifth mouse button. Bit 31 of a stored code marks a fixed binding and
// is never part of the code.

#include "Services/Bindings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint32_t InputMouseXAxis = 256;
inline constexpr uint32_t InputMouseYAxis = 257;
inline constexpr uint32_t InputMouseWheelAny = 258;
inline constexpr uint32_t InputMouseLeft = 259;
inline constexpr uint32_t InputMouseRight = 260;
inline constexpr uint32_t InputMouseCentre = 261;
inline constexpr uint32_t InputMouseExtra = 262;
inline constexpr uint32_t InputJoypadFirst = 512;
inline constexpr uint32_t InputJoypadLast = 1023;
inline constexpr uint32_t InputWheelUp = 1024;
inline constexpr uint32_t InputWheelDown = 1025;
inline constexpr uint32_t InputMouseExtra2 = 1026;

struct FKeyTableEntry
{
    int32_t Code = 0;
    int32_t GlfwKey = 0;
    std::string_view Name;
};

// The game's own key codes with their GLFW keys and English display names.
extern const std::array<FKeyTableEntry, 107> KeyTable;

// Names of the codes 1024, 1025, 1026, then 256..262.
extern const std::array<std::string_view, 10> MouseInputNames;

// The key table row of an own key code (bit 31 already masked off).
const FKeyTableEntry* FindKeyTableEntry(uint32_t Code);

// The key table row whose GLFW key is Key; the first one when several are.
const FKeyTableEntry* FindKeyTableEntryByGlfwKey(int32_t Key);

// Display name of an input code; key and mouse names are translated.
std::string KeyName(uint32_t Code);
