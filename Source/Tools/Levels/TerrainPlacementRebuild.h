#pragma once

// The terrain placement (".3di") of a level rebuilt from Terrain.json.

#include "Tools/JsonValue.h"

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

// The world extent X by Y with one record per object that the slot arrays
// place on the Columns x Rows grid.
std::expected<std::vector<uint8_t>, std::string> BuildTerrainPlacement(const FJsonValue& Terrain, uint32_t Columns,
                                                                       uint32_t Rows, uint32_t ExtentX,
                                                                       uint32_t ExtentY);
