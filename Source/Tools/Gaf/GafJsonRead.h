#pragma once

// The animations and font metrics of an edited GAF JSON document, read back
// into the game's own types for the GAF writers.

#include "Resources/Gaf/GafTypes.h"
#include "Tools/JsonValue.h"

#include <optional>
#include <span>
#include <vector>

// One animation per item of "Animations" (names as the document spells
// them, in UTF-8); the loop, ping-pong and reverse bits come from their
// bools, not from "Flags".
std::vector<FGafAnimation> ReadGafAnimationsJson(const FJsonValue& Document);

// The fonts of "Fonts" over copies of the source fonts: none when the number
// of fonts differs or a glyph names a byte outside its font.
std::optional<std::vector<FGafFont>> ReadGafFontsJson(const FJsonValue& Document, std::span<const FGafFont> Source);
