#pragma once

// A level's terrain graphics (".3dg") rebuilt from the tileset picture and
// the tile layers of its edited Tiled map; every other entry of the source
// file is kept.

#include "Resources/Images/ImageRgba.h"
#include "Tools/JsonValue.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

// The level loader holds no more tile layers than this.
inline constexpr size_t MaxTileLayers = 16;

std::expected<std::vector<uint8_t>, std::string> TilesToTerrain(std::span<const uint8_t> SourceGraphics,
                                                                const FJsonValue& Map, const FImageRgba& Tileset,
                                                                uint32_t Columns, uint32_t Rows);
