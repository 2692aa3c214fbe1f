#pragma once

// Strict readers of property values: the whole trimmed text must be the
// number, or there is no value.

#include <optional>
#include <string_view>
#include <utility>

std::optional<int> ParseInt(std::string_view Text);

// A whole decimal int in 0..2147483623 (GAF indices of placed objects).
std::optional<int> ParseIndex(std::string_view Text);

// Correctly rounded to the nearest float, subnormals kept; infinite results,
// non-zero numbers that round to zero, inf and NaN give no value.
std::optional<float> ParseFloat(std::string_view Text);
std::optional<float> ParseFloatForward(std::string_view Text);

// "x, y" with both sides floats.
std::optional<std::pair<float, float>> ParseFloatPair(std::string_view Text);

// "x, y" with both sides floats within the int range.
std::optional<std::pair<float, float>> ParsePoint(std::string_view Text);

// "sw".."w" with an optional "_0".."_2" step: 0..23; an empty text gives 24.
std::optional<int> ParseDirection(std::string_view Text);
