#pragma once

// Reading the numbers, flags and texts of edited tool files. Every reader
// of a rebuild takes its values through these, so that a value of the wrong
// kind or out of any range reads the same way everywhere.

#include "Tools/JsonValue.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Rounded to the nearest integer, halves away from zero, then cut to its low
// 32 bits; anything that is not a finite number reads as 0.
uint32_t JsonWord(const FJsonValue& Value);
int32_t JsonInt32(const FJsonValue& Value);

// Rounded the same way without cutting; none for a value that is not a
// finite number or lies beyond what a double holds exactly (2^53). A
// missing member (null) reads as 0.
std::optional<int64_t> JsonRoundedInteger(const FJsonValue& Value);

// False unless the value is a bool.
bool JsonFlag(const FJsonValue& Value);

// The text of a string value; empty for any other kind.
const std::string& JsonText(const FJsonValue& Value);

// A whole number as a decimal integer, any other number as the shortest
// text that reads back as the same double, a string as its text, anything
// else as the empty text.
std::string JsonNumberToText(const FJsonValue& Value);

// The reader takes nan and infinity as numbers, but no tool file holds one:
// the export writes none, and every reader of an edited file would turn it
// into some other value without a word. The member path of the document's
// first such number ("Animations[0].Frames[2].Duration"); none when every
// number is finite.
std::optional<std::string> FindNonFiniteNumber(const FJsonValue& Document);

// "<file>: <field> must be a finite number" for the document's first number
// that is not; empty when there is none.
std::string NonFiniteNumberFault(const std::filesystem::path& File, const FJsonValue& Document);
