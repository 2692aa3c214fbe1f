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

// The tree path of one file object of a manifest entry. The manifest is
// outside input: a listed path must stay inside the tree.
std::expected<std::filesystem::path, std::string> ListedTreePath(const std::filesystem::path& Tree,
                                                                 const FJsonValue& Item);

// Why an entry fails when a file it lists is not there.
std::string MissingTreeFileMessage(const std::filesystem::path& Path);

// A null Entry lists no files.
std::expected<std::vector<FTreeFile>, std::string> LoadTreeFiles(const std::filesystem::path& Tree,
                                                                 const FJsonValue* Entry, bool bRebuildAll,
                                                                 FTreeFileCache& Cache);
