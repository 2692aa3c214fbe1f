#pragma once

// What the input layer adds to the bindings: their display names and the
// action labels of the help and key pages.

#include "Services/Bindings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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
