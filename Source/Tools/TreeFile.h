#pragma once

// One file of an extracted tree as the rebuild of its archive entry sees it,
// and the lookups that the entry rebuilders share.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

struct FTreeFile
{
    std::filesystem::path Path;
    std::vector<uint8_t> Bytes;
    // The bytes no longer carry the hash that the manifest recorded.
    bool bChanged = false;
    // Changed, or the run rebuilds every entry.
    bool bRebuild = false;
};

// The first file whose name ends with Suffix, ASCII letters compared without
// regard to case; null when none does.
const FTreeFile* FindFileBySuffix(std::span<const FTreeFile> Files, std::string_view Suffix);

// The first file whose name is exactly Name (UTF-8); null when none is.
const FTreeFile* FindFileByName(std::span<const FTreeFile> Files, std::string_view Name);

// The file's name (its last path component) as UTF-8.
std::string TreeFileName(const FTreeFile& File);

// A PNG picture of the entry that is to be rebuilt.
bool IsPngFile(const FTreeFile& File);
