#pragma once

// The small text routines of the settings file, which the session header
// shares: trimming, the lenient number rule and the setting lines.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Without leading and trailing spaces, tabs and carriage returns.
std::string_view TrimBlanks(std::string_view Text);

// An optional "-" and decimal digits, read up to the first other character;
// nothing without a digit or when the number does not fit in 32 bits.
std::optional<int32_t> ReadLeadingInt(std::string_view Text);

// The number of a setting line: ReadLeadingInt, or 0 when that gives none.
int32_t ReadSettingNumber(std::string_view Text);

// Splits at every "," and stores the pieces that read as numbers in order
// until Values is full; true when it was filled. Values found stay even when
// it returns false.
bool ParseIntList(std::string_view Text, std::span<int32_t> Values);

// "key\t= value\n".
void AppendSettingLine(std::string& Text, std::string_view Key, int32_t Value);
// "key\t = a, b, c\n".
void AppendSettingTriple(std::string& Text, std::string_view Key, int32_t A, int32_t B, int32_t C);
