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

// Pairs are the map's properties; the format line, the world extent and the
// terrain link that the export added are taken out again.
std::expected<std::string, std::string> BuildLevelObjectText(const FJsonValue& Map, const std::vector<FMapPair>& Pairs);

std::expected<std::string, std::string> BuildPatrolPathText(const FJsonValue& Map, const std::vector<FMapPair>& Pairs);

// The format line of the level texts: the map's first property when it is
// the "Format" that the export wrote; empty when the source had none.
std::string LevelFormatText(const std::vector<FMapPair>& Pairs);
