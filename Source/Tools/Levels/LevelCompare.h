#pragma once

// Whether a rebuilt level loads into the same level as its source.

#include <string>
#include <string_view>

class FResourceArchive;

// The first part that differs ("header", "blocks", "map", "descriptors",
// "terrain cells", "objects", "patrol paths"), the message of a level that
// does not load, or empty when both load the same. LevelPath is lower case,
// zone\name without extension.
std::string CompareLevel(const FResourceArchive& Source, const FResourceArchive& Rebuilt, std::string_view LevelPath);
