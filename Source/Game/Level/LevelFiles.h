#pragma once

// Readers of the terrain files of a level: the object list (".3dx"), the
// terrain placement (".3di") and the terrain graphics (".3dg"), and the text
// reader that every level file and class library goes through. Each error
// text names the file it was given.

#include "Game/Level/Level.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

class FResourceArchive;

// The entry's bytes as they are, one byte per character.
std::expected<std::string, std::string> ReadTextResource(const FResourceArchive& Archive, std::string_view Path);

std::expected<void, std::string> ReadLevelObjectList(const FResourceArchive& Archive, std::string_view Path,
                                                     std::string_view Zone, FLevel& Level);

// Needs the object kinds that the object list produced.
std::expected<void, std::string> ReadTerrainPlacement(const FResourceArchive& Archive, std::string_view Path,
                                                      FLevel& Level);

std::expected<void, std::string> ReadTerrainGraphics(const FResourceArchive& Archive, std::string_view Path,
                                                     FLevel& Level);

// The kind named by a GAF file's folder (lower case); None for any other name.
ETerrainKind TerrainKindFromFolder(std::string_view Folder);

// The cell layer objects of a placed kind go into.
ETerrainLayer TerrainLayerOf(ETerrainKind Kind);
