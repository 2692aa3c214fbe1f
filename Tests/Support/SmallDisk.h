#pragma once

// Runs a function in a forked child that sees a small disk of its own (a
// tmpfs limited in bytes and in files) mounted over a folder, so a test can
// fill that disk and watch a write fail as it would on a full disk. The
// mount lives in the child's own mount namespace: nothing of it is seen
// outside the child, and it goes away with the child.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace Fixture
{
struct FSmallDiskSize
{
    uint64_t Bytes = 0;
    // Every file and folder takes one, the disk's own root folder too.
    uint64_t Files = 0;
};

struct FSmallDiskRun
{
    // False when no small disk could be made here (no right to make a mount
    // namespace or to mount in it); Report then says why.
    bool bMounted = false;
    // What the function returned, or why it did not run to its end.
    std::string Report;
};

// Mounts the small disk over Folder (an existing, empty folder) in a forked
// child and runs Body there. Body's text comes back whole; a child that
// dies, or ends without returning, gives a report saying so.
FSmallDiskRun RunOnSmallDisk(const std::filesystem::path& Folder, const FSmallDiskSize& Size,
                             const std::function<std::string()>& Body);

// The blocks (the unit in which a file system gives out its bytes) and the
// files that may still be made in the file system that holds Folder.
uint64_t FreeBlocksIn(const std::filesystem::path& Folder);
uint64_t FreeFilesIn(const std::filesystem::path& Folder);

// Fills the file system that holds Filler's folder with the one file
// Filler, so that exactly FreeBlocks remain. False when that cannot be
// reached.
bool FillLeavingBlocks(const std::filesystem::path& Filler, uint64_t FreeBlocks);

// Makes empty files in the folder Fillers (made when missing) until exactly
// FreeFiles more files can be made. False when that cannot be reached.
bool FillLeavingFiles(const std::filesystem::path& Fillers, uint64_t FreeFiles);
} // namespace Fixture
