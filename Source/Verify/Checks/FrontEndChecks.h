#pragma once

// What the front end shows of the player's controls and belongings: the
// mission text rewritten with the bound keys, and the inventory and help
// pages built from hand-made data.

#include "Verify/Checks/CheckResults.h"

#include <string_view>

class FResourceArchive;

// The mission text the bound-keys check rewrites, CR LF line ends and tabs.
inline constexpr std::string_view BoundKeysMissionText =
    "Your mission : here.\r\n\r\n    Fire\t\tKeyboard : Space key\r\n\t\tMouse    : Left button\r\n\t\tJoyPad   : "
    "Button 1\r\n\r\n    Move\t\tKeyboard : Arrows\r\n\t\tMouse    : Right Button\r\n\t\tJoyPad   : as usual ...\r\n";

bool CheckBoundKeysPage();

FCheckReport CheckInventoryAndHelp(const FResourceArchive& Archive);
