/*
 * Reads and hashes the files that a manifest entry lists, refusing any listed path that leaves the
 * tree or passes through a symbolic link. LoadTreeFiles walks the entry's "Files" objects, turns
 * each into a tree path through ListedTreePath (which asks RefusedTreeFile), then takes the bytes
 * and hash from an FTreeFileCache shared by the batch, so a file listed by several entries is read
 * once. A file whose hash differs from the recorded one is marked changed, and changed files (or
 * all, with bRebuildAll) are marked for rebuilding. The first refused or unreadable file fails the
 * whole entry.
 */
#include "Tools/Compress/TreeFileLoading.h"

#include "Tools/Compress/TreeFileChecks.h"
#include "Tools/ToolFiles.h"

#include <fmt/format.h>

std::shared_ptr<const FLoadedFile> FTreeFileCache::Load(const std::filesystem::path& Path)
{
    std::unique_lock Lock(Mutex);
    if (const auto Found = Files.find(Path); Found != Files.end())
    {
        // The future is copied while the lock is held, so waiting on it never touches the map
        // unlocked; get() blocks until the first reader sets the value.
        const std::shared_future<std::shared_ptr<const FLoadedFile>> Pending = Found->second;
        Lock.unlock();
        return Pending.get();
    }
    std::promise<std::shared_ptr<const FLoadedFile>> Promise;
    // The pending future goes in before the read starts, so a second thread asking for the same
    // path waits for it instead of reading the file again.
    Files.emplace(Path, Promise.get_future().share());
    // The read runs outside the lock, so different paths load at the same time.
    Lock.unlock();
    auto Loaded = std::make_shared<FLoadedFile>();
    // An unreadable file leaves Bytes empty and Hash empty, and that result is still cached: later
    // callers see the same failure without reading again.
    Loaded->Bytes = ReadWholeFile(Path);
    if (Loaded->Bytes)
    {
        Loaded->Hash = TreeFileHash(*Loaded->Bytes);
    }
    Promise.set_value(Loaded);
    return Loaded;
}

std::string RefusedTreeFile(const std::filesystem::path& Tree, const std::filesystem::path& Relative)
{
    std::filesystem::path Current = Tree;
    std::filesystem::file_status Status;
    // symlink_status does not follow links, and each component is checked in turn, so a link at
    // any depth is caught: "a/b/c.png" checks Tree/a, Tree/a/b, then Tree/a/b/c.png.
    for (const std::filesystem::path& Part : Relative)
    {
        Current /= Part;
        std::error_code Error;
        Status = std::filesystem::symlink_status(Current, Error);
        if (Error || !std::filesystem::exists(Status))
        {
            // Not there: the read says so.
            return std::string();
        }
        if (std::filesystem::is_symlink(Status))
        {
            return fmt::format("{} is a symbolic link; the tree must hold its files itself", PathToUtf8(Current));
        }
    }
    // Status is that of the last component; an empty Relative never enters the loop, so Status
    // stays default-constructed (type none) and is refused here.
    if (!std::filesystem::is_regular_file(Status))
    {
        return fmt::format("{} is not a regular file", PathToUtf8(Current));
    }
    return std::string();
}

std::expected<std::filesystem::path, std::string> ListedTreePath(const std::filesystem::path& Tree,
                                                                 const FJsonValue& Item)
{
    const std::string& Listed = FindJsonMember(Item, "Path").String;
    // An empty result means the listed path cannot be made into one that stays inside the tree.
    const auto Relative = EntryNameToSafeRelativePath(Listed);
    if (!Relative)
    {
        return std::unexpected(fmt::format("the manifest path \"{}\" does not lie inside the tree", Listed));
    }
    if (std::string Refused = RefusedTreeFile(Tree, *Relative); !Refused.empty())
    {
        return std::unexpected(std::move(Refused));
    }
    return Tree / *Relative;
}

std::string MissingTreeFileMessage(const std::filesystem::path& Path)
{
    return fmt::format("{} is missing or cannot be read", PathToUtf8(Path));
}

// A listed file must be there, else the entry fails rather than being
// rebuilt from nothing.
std::expected<std::vector<FTreeFile>, std::string> LoadTreeFiles(const std::filesystem::path& Tree,
                                                                 const FJsonValue* Entry, bool bRebuildAll,
                                                                 FTreeFileCache& Cache)
{
    std::vector<FTreeFile> Files;
    if (Entry == nullptr)
    {
        return Files;
    }
    for (const FJsonValue& Item : FindJsonMember(*Entry, "Files").Items)
    {
        auto Path = ListedTreePath(Tree, Item);
        if (!Path)
        {
            return std::unexpected(std::move(Path.error()));
        }
        FTreeFile File;
        File.Path = std::move(*Path);
        const std::shared_ptr<const FLoadedFile> Loaded = Cache.Load(File.Path);
        // A missing file gets past RefusedTreeFile (it leaves that to the read), so it is caught
        // here.
        if (!Loaded->Bytes)
        {
            return std::unexpected(MissingTreeFileMessage(File.Path));
        }
        // Copied out, since the cached file is shared and const.
        File.Bytes = *Loaded->Bytes;
        File.bChanged = Loaded->Hash != FindJsonMember(Item, "Hash").String;
        // bRebuildAll also marks unchanged files for rebuilding.
        File.bRebuild = File.bChanged || bRebuildAll;
        Files.push_back(std::move(File));
    }
    return Files;
}
