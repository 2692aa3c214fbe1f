#pragma once

// The files that a manifest lists for an entry, read from the tree and
// checked against their recorded hashes.

#include "Tools/JsonValue.h"
#include "Tools/TreeFile.h"

#include <expected>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A file of the tree read and hashed once, however many entries list it
// (every entry of a level lists the level's three files).
struct FLoadedFile
{
    std::optional<std::vector<uint8_t>> Bytes;
    std::string Hash;
};

// Shared by the threads of one batch: the first to ask for a file reads
// it, the others wait for that read.
class FTreeFileCache
{
public:
    std::shared_ptr<const FLoadedFile> Load(const std::filesystem::path& Path);

private:
    std::mutex Mutex;
    std::map<std::filesystem::path, std::shared_future<std::shared_ptr<const FLoadedFile>>> Files;
};

// Why a file of the tree at Relative must not be read; empty when it may (a
// missing file is left to the read). A symbolic link anywhere below the tree
// would let it reach outside itself, and a device or pipe may never end.
std::string RefusedTreeFile(const std::filesystem::path& Tree, const std::filesystem::path& Relative);

// The tree path of one file object of a manifest entry. The manifest is
// outside input: a listed path must stay inside the tree, and lead to a
// regular file through no link.
std::expected<std::filesystem::path, std::string> ListedTreePath(const std::filesystem::path& Tree,
                                                                 const FJsonValue& Item);

// Why an entry fails when a file it lists is not there.
std::string MissingTreeFileMessage(const std::filesystem::path& Path);

// A null Entry lists no files.
std::expected<std::vector<FTreeFile>, std::string> LoadTreeFiles(const std::filesystem::path& Tree,
                                                                 const FJsonValue* Entry, bool bRebuildAll,
                                                                 FTreeFileCache& Cache);
