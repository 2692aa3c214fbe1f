#pragma once

// Exact decimal-to-float conversion: the decimal number is rounded once, to
// the nearest float (ties to even), so no detour through double can round it
// twice.

#include <optional>
#include <string_view>

// The whole text must be an optional '-', digits with at most one '.' (one
// digit at least) and an optional exponent "e[+-]digits". Gives no value for
// anything else, for results too large for a float, and for non-zero numbers
// that round to zero.
std::optional<float> DecimalToFloat(std::string_view Text);
