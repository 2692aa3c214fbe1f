#pragma once

// The state of one extraction run and the manifest records of what it wrote.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Shared by everything written in one run. Entries are converted on several
// threads at once; the name set is the only state they share, and it is
// guarded.
struct FExtractContext
{
    // The output folder; every relative path below is relative to it.
    std::filesystem::path Root;
    // Every name handed out in the run: "folder/name.extension" with "/"
    // separators, ASCII lower-cased, so that no two files of the tree share a
    // name on a file system that ignores case either.
    std::set<std::string> UsedNames;
    std::mutex NamesLock;
    // Lower-cased archive name of each GAF entry -> its folder in the tree,
    // so that links to a GAF's JSON follow any numbering its name needed.
    std::map<std::string, std::string> GafFolders;
    // Threads that convert entries; 0 uses every core.
    unsigned Threads = 0;
};

struct FExtractedFile
{
    // Relative to the root, "/" separators, UTF-8.
    std::string Path;
    // FNV-1a 64 of the file's bytes.
    uint64_t Hash = 0;
};

struct FExtractedEntry
{
    // As the archive lists it: lower case, "\" separators.
    std::string Name;
    // 0 when reading the entry failed.
    uint32_t Size = 0;
    // Lower-cased, no point; empty when there is none or the read failed.
    std::string Extension;
    std::vector<FExtractedFile> Files;
    // Empty on success.
    std::string Error;
};

struct FExtractedArchive
{
    // UTF-8 file name as the file system spells it.
    std::string File;
    // "windows-1251" or "windows-1252"; empty when the archive did not open.
    std::string TextEncoding;
    // Absolute path of the archive, "/" separators, UTF-8.
    std::string Source;
    // Ascending byte order of Name.
    std::vector<FExtractedEntry> Entries;
};

// What Manifest.json holds: every archive of the run, in the order extracted.
struct FExtractManifest
{
    std::vector<FExtractedArchive> Archives;
};

// The place that an archive name gets in the tree.
struct FExtractedPath
{
    // Relative folder, "/" separators.
    std::string Folder;
    // Without extension, before it is made unique.
    std::string Name;
    // Lower-cased extension of the archive name, no point.
    std::string Extension;
};
