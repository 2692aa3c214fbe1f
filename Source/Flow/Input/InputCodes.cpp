/*
 * Translates the game's input codes to GLFW keys and display names. Keyboard codes come from one
 * fixed table, searched linearly by code or by GLFW key. KeyName splits the code space into
 * ranges: keyboard codes below the mouse axes, the mouse axes and buttons, a joypad range, and a
 * separate run of wheel and extra-button codes. Table key names and mouse axis and button names
 * pass through Translate, while joypad names, wheel names and hex fallbacks do not.
 */
#include "Flow/Input/InputCodes.h"

#include "Resources/Text/LocalisedText.h"

#include <GLFW/glfw3.h>
#include <fmt/format.h>

// The codes have gaps, and a code without an entry has no GLFW key. Names repeat, since the keypad
// digits and the top-row digits both show "0" to "9", so a name alone does not identify a key.
const std::array<FKeyTableEntry, 107> KeyTable = {{
    {1, GLFW_KEY_ESCAPE, "ESCAPE"},
    {2, GLFW_KEY_KP_0, "0"},
    {3, GLFW_KEY_KP_1, "1"},
    {4, GLFW_KEY_KP_2, "2"},
    {5, GLFW_KEY_KP_3, "3"},
    {6, GLFW_KEY_KP_4, "4"},
    {7, GLFW_KEY_KP_5, "5"},
    {8, GLFW_KEY_KP_6, "6"},
    {9, GLFW_KEY_KP_7, "7"},
    {10, GLFW_KEY_KP_8, "8"},
    {11, GLFW_KEY_KP_9, "9"},
    {12, GLFW_KEY_NUM_LOCK, "NUM LOCK"},
    {13, GLFW_KEY_SCROLL_LOCK, "SCROLL LOCK"},
    {14, GLFW_KEY_BACKSPACE, "BACKSPACE"},
    {15, GLFW_KEY_TAB, "TABULATION"},
    {16, GLFW_KEY_F1, "F1"},
    {17, GLFW_KEY_F2, "F2"},
    {18, GLFW_KEY_F3, "F3"},
    {19, GLFW_KEY_F4, "F4"},
    {20, GLFW_KEY_F5, "F5"},
    {21, GLFW_KEY_F6, "F6"},
    {22, GLFW_KEY_F7, "F7"},
    {23, GLFW_KEY_F8, "F8"},
    {24, GLFW_KEY_F9, "F9"},
    {25, GLFW_KEY_F10, "F10"},
    {26, GLFW_KEY_F11, "F11"},
    {27, GLFW_KEY_F12, "F12"},
    {28, GLFW_KEY_LEFT_ALT, "LEFT ALT"},
    {29, GLFW_KEY_RIGHT_ALT, "RIGHT ALT"},
    {30, GLFW_KEY_LEFT_SHIFT, "LEFT SHIFT"},
    {31, GLFW_KEY_RIGHT_SHIFT, "RIGHT SHIFT"},
    {32, GLFW_KEY_SPACE, "SPACE BAR"},
    {33, GLFW_KEY_ENTER, "RETURN"},
    {34, GLFW_KEY_LEFT_CONTROL, "LEFT CTRL"},
    {35, GLFW_KEY_RIGHT_CONTROL, "RIGHT CTRL"},
    {36, GLFW_KEY_SLASH, "SLASH /"},
    {37, GLFW_KEY_PERIOD, "POINT ."},
    {38, GLFW_KEY_CAPS_LOCK, "CAPS LOCK"},
    {39, GLFW_KEY_APOSTROPHE, "APOSTROPHE '"},
    {42, GLFW_KEY_KP_MULTIPLY, "NUMPAD *"},
    {43, GLFW_KEY_KP_ADD, "NUMPAD +"},
    {44, GLFW_KEY_COMMA, "COMMA ,"},
    {45, GLFW_KEY_KP_SUBTRACT, "NUMPAD -"},
    {46, GLFW_KEY_KP_DECIMAL, "NUMPAD ."},
    {47, GLFW_KEY_KP_DIVIDE, "NUMPAD /"},
    {48, GLFW_KEY_0, "0"},
    {49, GLFW_KEY_1, "1"},
    {50, GLFW_KEY_2, "2"},
    {51, GLFW_KEY_3, "3"},
    {52, GLFW_KEY_4, "4"},
    {53, GLFW_KEY_5, "5"},
    {54, GLFW_KEY_6, "6"},
    {55, GLFW_KEY_7, "7"},
    {56, GLFW_KEY_8, "8"},
    {57, GLFW_KEY_9, "9"},
    {59, GLFW_KEY_SEMICOLON, "SEMICOLON ;"},
    {61, GLFW_KEY_EQUAL, "EQUAL ="},
    {64, GLFW_KEY_MINUS, "MINUS -"},
    {65, GLFW_KEY_A, "A"},
    {66, GLFW_KEY_B, "B"},
    {67, GLFW_KEY_C, "C"},
    {68, GLFW_KEY_D, "D"},
    {69, GLFW_KEY_E, "E"},
    {70, GLFW_KEY_F, "F"},
    {71, GLFW_KEY_G, "G"},
    {72, GLFW_KEY_H, "H"},
    {73, GLFW_KEY_I, "I"},
    {74, GLFW_KEY_J, "J"},
    {75, GLFW_KEY_K, "K"},
    {76, GLFW_KEY_L, "L"},
    {77, GLFW_KEY_M, "M"},
    {78, GLFW_KEY_N, "N"},
    {79, GLFW_KEY_O, "O"},
    {80, GLFW_KEY_P, "P"},
    {81, GLFW_KEY_Q, "Q"},
    {82, GLFW_KEY_R, "R"},
    {83, GLFW_KEY_S, "S"},
    {84, GLFW_KEY_T, "T"},
    {85, GLFW_KEY_U, "U"},
    {86, GLFW_KEY_V, "V"},
    {87, GLFW_KEY_W, "W"},
    {88, GLFW_KEY_X, "X"},
    {89, GLFW_KEY_Y, "Y"},
    {90, GLFW_KEY_Z, "Z"},
    {91, GLFW_KEY_LEFT_BRACKET, "LEFT BRACKET ["},
    {92, GLFW_KEY_BACKSLASH, "BACKSLASH \\"},
    {93, GLFW_KEY_RIGHT_BRACKET, "RIGHT BRACKET ]"},
    {96, GLFW_KEY_GRAVE_ACCENT, "ACCENT `"},
    {100, GLFW_KEY_F13, "F13"},
    {101, GLFW_KEY_F14, "F14"},
    {102, GLFW_KEY_F15, "F15"},
    {141, GLFW_KEY_KP_EQUAL, "NUMPAD ="},
    {156, GLFW_KEY_KP_ENTER, "NUMPAD ENTER"},
    {183, GLFW_KEY_PRINT_SCREEN, "SYS REQUEST"},
    {199, GLFW_KEY_HOME, "HOME"},
    {200, GLFW_KEY_UP, "UP ARROW"},
    {201, GLFW_KEY_PAGE_UP, "PAGE UP"},
    {203, GLFW_KEY_LEFT, "LEFT ARROW"},
    {205, GLFW_KEY_RIGHT, "RIGHT ARROW"},
    {207, GLFW_KEY_END, "END"},
    {208, GLFW_KEY_DOWN, "DOWN ARROW"},
    {209, GLFW_KEY_PAGE_DOWN, "PAGE DOWN"},
    {210, GLFW_KEY_INSERT, "INSERT"},
    {211, GLFW_KEY_DELETE, "DELETE"},
    {219, GLFW_KEY_LEFT_SUPER, "LEFT WINDOWS"},
    {220, GLFW_KEY_RIGHT_SUPER, "RIGHT WINDOWS"},
    {221, GLFW_KEY_MENU, "APPS MENU"},
}};

// Two runs share this array. KeyName indexes the first three from InputWheelUp, and the last seven
// from InputMouseXAxis with an offset of 3.
const std::array<std::string_view, 10> MouseInputNames = {
    "MOUSE WHEEL UP", "MOUSE WHEEL DOWN",  "MOUSE EXTRA BUTTON 2", "MOUSE X AXIS",        "MOUSE Y AXIS",
    "MOUSE Z AXIS",   "MOUSE LEFT BUTTON", "MOUSE RIGHT BUTTON",   "MOUSE CENTER BUTTON", "MOUSE EXTRA BUTTON",
};

const FKeyTableEntry* FindKeyTableEntry(uint32_t Code)
{
    // Linear search over the 107 entries; the first entry with the code is returned, and null if
    // there is none.
    for (const FKeyTableEntry& Entry : KeyTable)
    {
        if (static_cast<uint32_t>(Entry.Code) == Code)
        {
            return &Entry;
        }
    }
    return nullptr;
}

const FKeyTableEntry* FindKeyTableEntryByGlfwKey(int32_t Key)
{
    // Reverse lookup from a GLFW key; the first entry with that key wins.
    for (const FKeyTableEntry& Entry : KeyTable)
    {
        if (Entry.GlfwKey == Key)
        {
            return &Entry;
        }
    }
    return nullptr;
}

std::string KeyName(uint32_t Code)
{
    if (Code == 0)
    {
        // Code 0 means no input, so an unbound binding names as an empty string.
        return {};
    }
    if (Code < InputMouseXAxis)
    {
        if (const FKeyTableEntry* Entry = FindKeyTableEntry(Code))
        {
            return std::string(Translate(Entry->Name));
        }
        // A keyboard-range code missing from the table shows in hex; for example, 40 gives "0x28".
        return fmt::format("0x{:02X}", Code);
    }
    if (Code <= InputMouseExtra)
    {
        // Example: InputMouseXAxis itself reads entry 3, "MOUSE X AXIS".
        return std::string(Translate(MouseInputNames[3 + (Code - InputMouseXAxis)]));
    }
    if (Code >= InputJoypadFirst && Code <= InputJoypadLast)
    {
        // Joypad names count from 0 at the first joypad code, so InputJoypadFirst + 2 gives
        // "JOYPAD 2".
        return fmt::format("JOYPAD {}", Code - InputJoypadFirst);
    }
    if (Code >= InputWheelUp && Code <= InputMouseExtra2)
    {
        // The wheel and second extra button read the first three names directly.
        return std::string(MouseInputNames[Code - InputWheelUp]);
    }
    // Codes outside every range name as an empty string.
    return {};
}
