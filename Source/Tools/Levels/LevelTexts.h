#pragma once

// The text files of a level rebuilt from its edited Tiled map and
// Terrain.json: the object list (".3dx"), the placed objects (".3do") and
// the patrol paths (".3dp"), all in UTF-8 here.

#include "Tools/JsonValue.h"
#include "Tools/Levels/TiledMapRead.h"

#include <expected>
#include <string>
#include <vector>

std::expected<std::string, std::string> BuildObjectListText(const FJsonValue& Terrain);

// Pairs are the map's properties; every "Format", "WorldExtentX",
// "WorldExtentY" and "Terrain" pair is the export's own and is left out.
std::expected<std::string, std::string> BuildLevelObjectText(const FJsonValue& Map, const std::vector<FMapPair>& Pairs);

std::expected<std::string, std::string> BuildPatrolPathText(const FJsonValue& Map, const std::vector<FMapPair>& Pairs);

// The format line of the level texts: the value of the map's first "Format"
// property when it reads as one; empty otherwise.
std::string LevelFormatText(const std::vector<FMapPair>& Pairs);
