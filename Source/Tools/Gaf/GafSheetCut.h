#pragma once

// The bitmaps of an edited GAF folder cut back out of its pictures: the
// animation sheet (where a bitmap may change size and hot spot) and the
// font and leftover pages (where it keeps both).

#include "Resources/Gaf/GafTypes.h"
#include "Tools/JsonValue.h"
#include "Tools/TreeFile.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

// The source bitmaps with every edit found in the pictures to be rebuilt,
// or the message of the first edit that cannot be taken.
std::expected<std::vector<FBitmap>, std::string> JsonToGafParts(std::span<const uint8_t> SourceGaf,
                                                                const FJsonValue& Document,
                                                                std::span<const FTreeFile> Files);
