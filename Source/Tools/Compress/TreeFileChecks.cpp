#include "Tools/Compress/TreeFileChecks.h"

#include "Core/Fnv1aHash.h"
#include "Tools/Compress/FileHashLanes.h"
#include "Tools/Compress/TreeFileLoading.h"
#include "Tools/Extract/ParallelTasks.h"
#include "Tools/ToolFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_map>

namespace
{
// Below this many files per thread, starting a thread costs more than it
// saves.
constexpr size_t FilesPerThread = 16;
// Hashing is mostly opening, reading and closing files; past a few threads
// they wait on each other in the system, and each further thread's start and
// end costs more than it hashes (measured on eight cores).
constexpr size_t MostHashingThreads = 4;

std::string FormatHash(uint64_t Hash)
{
    return fmt::format("{:016x}", Hash);
}

// One listed file of an entry: its index among the tree's distinct files.
struct FListedFile
{
    size_t File = 0;
    const std::string* Hash = nullptr;
};

struct FEntryListing
{
    std::vector<FListedFile> Files;
    // The fault of the first listed path that leaves the tree; the files
    // before it are still checked, since a fault among them comes first.
    std::string PathFault;
};

class FTreeFileIndex
{
public:
    size_t Add(std::filesystem::path Path)
    {
        const auto [Found, bAdded] = Indices.try_emplace(Path.native(), Paths.size());
        if (bAdded)
        {
            Paths.push_back(std::move(Path));
        }
        return Found->second;
    }

    std::vector<std::filesystem::path> Paths;

private:
    std::unordered_map<std::filesystem::path::string_type, size_t> Indices;
};

FEntryListing ListEntryFiles(const std::filesystem::path& Tree, const FJsonValue* Entry, FTreeFileIndex& Index)
{
    FEntryListing Listing;
    if (Entry == nullptr)
    {
        return Listing;
    }
    for (const FJsonValue& Item : FindJsonMember(*Entry, "Files").Items)
    {
        auto Path = ListedTreePath(Tree, Item);
        if (!Path)
        {
            Listing.PathFault = std::move(Path.error());
            break;
        }
        Listing.Files.push_back({Index.Add(std::move(*Path)), &FindJsonMember(Item, "Hash").String});
    }
    return Listing;
}

FEntryFilesCheck CheckListing(const FEntryListing& Listing, const FTreeFileIndex& Index,
                              std::span<const std::optional<std::string>> Hashes)
{
    FEntryFilesCheck Check;
    for (const FListedFile& File : Listing.Files)
    {
        if (!Hashes[File.File])
        {
            Check.Fault = MissingTreeFileMessage(Index.Paths[File.File]);
            return Check;
        }
        Check.bChanged = Check.bChanged || *Hashes[File.File] != *File.Hash;
        ++Check.Count;
    }
    Check.Fault = Listing.PathFault;
    return Check;
}
} // namespace

std::string TreeFileHash(std::span<const uint8_t> Bytes)
{
    return FormatHash(Fnv1a64(BytesAsText(Bytes)));
}

std::vector<std::optional<std::string>> HashTreeFiles(std::span<const std::filesystem::path> Paths, unsigned Workers)
{
    std::vector<std::optional<uint64_t>> Hashes(Paths.size());
    const unsigned Cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t Most = std::min<size_t>(MostHashingThreads, Workers == 0 ? Cores : Workers);
    const size_t Threads = std::clamp<size_t>(Paths.size() / FilesPerThread, 1, Most);
    std::atomic<size_t> Next{0};
    RunParallelTasks(Threads, static_cast<unsigned>(Threads),
                     [&](size_t) { FFileHashLanes(Paths, Hashes, Next).Run(); });
    std::vector<std::optional<std::string>> Texts(Paths.size());
    for (size_t File = 0; File < Paths.size(); ++File)
    {
        if (Hashes[File])
        {
            Texts[File] = FormatHash(*Hashes[File]);
        }
    }
    return Texts;
}

std::vector<FEntryFilesCheck> CheckEntryFiles(const std::filesystem::path& Tree,
                                              std::span<const FJsonValue* const> Entries, unsigned Workers)
{
    FTreeFileIndex Index;
    std::vector<FEntryListing> Listings;
    Listings.reserve(Entries.size());
    for (const FJsonValue* Entry : Entries)
    {
        Listings.push_back(ListEntryFiles(Tree, Entry, Index));
    }
    const std::vector<std::optional<std::string>> Hashes = HashTreeFiles(Index.Paths, Workers);
    std::vector<FEntryFilesCheck> Checks;
    Checks.reserve(Entries.size());
    for (const FEntryListing& Listing : Listings)
    {
        Checks.push_back(CheckListing(Listing, Index, Hashes));
    }
    return Checks;
}
