#pragma once

// Packing an extracted tree back into archives: every archive that the
// tree's Manifest.json names is rebuilt from its source archive, entry by
// entry in the source's order. Entries whose files still carry the recorded
// hashes are copied byte for byte; edited ones are rebuilt from their files.

#include "Tools/JsonValue.h"
#include "Tools/TreeFile.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct FPackCounts
{
    uint64_t Unchanged = 0;
    uint64_t Rebuilt = 0;
    uint64_t Failed = 0;
};

// Rebuilds every archive of the tree's manifest into Output (default: the
// tree path's parent / "Packed"). With bRebuildAll every rebuildable entry is
// rebuilt from its files whether edited or not. Returns 1 when the manifest
// is missing or anything failed, else 0. Workers is the number of threads
// that read, hash and rebuild entries (0: one per core); the archives do not
// depend on it.
int PackTree(const std::filesystem::path& Tree, const std::optional<std::filesystem::path>& Output, bool bRebuildAll,
             unsigned Workers = 0);

// Writes one archive of the manifest into the output folder, or nothing when
// any entry fails.
FPackCounts RebuildArchive(const std::filesystem::path& Tree, const FJsonValue& Archive,
                           const std::filesystem::path& OutputFolder, bool bRebuildAll, unsigned Workers = 0);

// The converted bytes, or "<first file> cannot be converted back".
std::expected<std::vector<uint8_t>, std::string> RequireConverted(const std::vector<FTreeFile>& Files,
                                                                  std::optional<std::vector<uint8_t>> Converted);
