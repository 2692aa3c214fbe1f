#pragma once

// Whether a rebuilt GAF reads the same as its source: item by item, then
// decoded bitmaps, animations, sounds and fonts.

#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <span>
#include <string>

bool CompareBitmapLists(std::span<const FBitmap> A, std::span<const FBitmap> B);

// The first part that differs ("entries", "bitmaps", "animations",
// "samples", "fonts"), or empty when none does.
std::string CompareGaf(std::span<const uint8_t> Source, std::span<const uint8_t> Rebuilt);
