#pragma once

// The entry names of an archive as its names block spells them. The archive
// reader keeps only the normalised (lower-case) names, but a packed archive
// must keep the source's spelling byte for byte.

#include <filesystem>
#include <string>
#include <vector>

// The names in directory order as stored, each normalised name once (its
// first record); empty when the file's header, directory or names do not
// read (callers then fall back to the reader's normalised names).
std::vector<std::string> ReadStoredNames(const std::filesystem::path& Archive);
