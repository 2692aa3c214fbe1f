#pragma once

// The built-in help and mission texts describe the classic controls; before
// a level shows them, their control lines are rewritten with the player's
// own bindings.

#include "Services/Bindings.h"

#include <string>
#include <string_view>
#include <vector>

// The classic keyboard set the texts were written for.
extern const FBindingSet ClassicKeyboardBindings;

// Line Line (split at "\n") contains the separator.
bool LineContains(std::string_view Text, const std::vector<std::string_view>& Lines, std::string_view Separator,
                  size_t Line);

// Exactly two blocks of three " : " lines (fire, then movement): a line
// whose bindings differ from the classic ones gets their names after its
// last " : ". Any other text comes back unchanged.
std::string BindKeyNamesInText(std::string_view Text, const FBindingTable& Sets);
