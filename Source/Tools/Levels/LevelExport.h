#pragma once

// A level of the archive as a Tiled map (".tmj", format 1.10), the picture of
// its terrain blocks (Tileset.png) and its terrain placement (Terrain.json).

#include "Tools/CodePage.h"
#include "Tools/Extract/ExtractTypes.h"
#include "Tools/JsonWriter.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class FResourceArchive;

// LevelFolder is the level's folder in the tree; LevelPath its archive path
// without extension (zone\name). On success the three files are recorded in
// every entry of the level; on failure every entry carries the message.
bool ExportLevel(FExtractContext& Context, std::span<FExtractedEntry*> Entries, std::string_view LevelFolder,
                 std::string_view LevelPath, const FResourceArchive& Archive, const FCodePageTable& Table);

// Where the exported JSON of a GAF of the archive lies, relative to the level
// folder, "/" separators; follows the name that the GAF's export was given.
std::string RelativeJsonPath(const FExtractContext& Context, std::string_view GafArchivePath,
                             std::string_view LevelFolder);

void WriteTiledStringProperty(FJsonWriter& Writer, std::string_view Name, std::string_view Value);
void WriteTiledIntProperty(FJsonWriter& Writer, std::string_view Name, int64_t Value);

// Opens an object group and leaves its "objects" array open.
void BeginTiledObjectGroup(FJsonWriter& Writer, std::string_view Name, uint32_t LayerId);

bool FailLevelEntries(std::span<FExtractedEntry*> Entries, std::string_view Message);

// The name of a terrain kind number as Terrain.json gives it.
std::string_view TerrainKindName(uint32_t Kind);
