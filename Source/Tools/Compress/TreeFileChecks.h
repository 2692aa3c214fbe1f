#pragma once

// Whether the files of an extracted tree still hold what the extraction
// wrote, found from their hashes alone: an unedited entry is copied from its
// source archive, so its files are read once, piece by piece, and never kept.

#include "Tools/JsonValue.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The hash that the manifest records for a file: "{:016x}" of the bytes'
// FNV-1a 64.
std::string TreeFileHash(std::span<const uint8_t> Bytes);

// Every file's hash in that spelling, or nothing when the file cannot be
// opened or read (a folder among them); on up to Workers threads (0: one per
// core), while a handful of files stays on the calling thread.
std::vector<std::optional<std::string>> HashTreeFiles(std::span<const std::filesystem::path> Paths, unsigned Workers);

// What the files of one manifest entry tell about it.
struct FEntryFilesCheck
{
    // The first fault in manifest order (a listed path that leaves the
    // tree, a file that cannot be read); empty when there is none.
    std::string Fault;
    size_t Count = 0;
    // A file's hash differs from the recorded one.
    bool bChanged = false;
};

// Checks the files of every manifest entry (null: an entry that lists none)
// against their recorded hashes, hashing each file of the tree once however
// many entries list it.
std::vector<FEntryFilesCheck> CheckEntryFiles(const std::filesystem::path& Tree,
                                              std::span<const FJsonValue* const> Entries, unsigned Workers);
