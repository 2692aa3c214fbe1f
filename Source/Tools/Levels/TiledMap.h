#pragma once

// The Tiled map text of a loaded level.

#include "Game/Level/Level.h"
#include "Game/State/FxRecords.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Resources/BlockText/BlockText.h"
#include "Tools/CodePage.h"
#include "Tools/Extract/ExtractTypes.h"
#include "Tools/JsonWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FTiledMapSource
{
    const FExtractContext& Context;
    const FLevel& Level;
    // The level object file as written, parsed from UTF-8.
    const FBlock& Objects;
    const FTerrainCollision& Collision;
    const std::vector<FAnimatedScenery>& Scenery;
    std::string_view LevelFolder;
    uint32_t TilesetWidth = 0;
    uint32_t TilesetHeight = 0;
    uint32_t TilesetColumns = 1;
};

std::string BuildTiledMap(const FTiledMapSource& Source);

// "x, y" of a Position text, each 0 when missing, unreadable or not finite.
std::pair<float, float> ReadObjectPosition(std::string_view Text);

// A level position as a JSON number; positions are always finite here.
void WriteLevelNumber(FJsonWriter& Writer, std::string_view Key, float Value);
