#pragma once

// A level's five archive entries rebuilt from its edited files in the tree:
// the Tiled map, Terrain.json and Tileset.png.

#include "Tools/CodePage.h"
#include "Tools/TreeFile.h"

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FResourceArchive;

// The new bytes by extension ("3dg", "3di", "3dx", "3do", "3dp").
using FRebuiltLevel = std::map<std::string, std::vector<uint8_t>>;

// LevelPath is zone\name, without extension. All five parts, or the first
// failure's message for the whole level.
std::expected<FRebuiltLevel, std::string> RebuildLevel(const FResourceArchive& Source, std::string_view LevelPath,
                                                       std::span<const FTreeFile> Files, const FCodePageTable& Table);
