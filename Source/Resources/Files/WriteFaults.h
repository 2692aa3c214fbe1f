#pragma once

// A failure point for the crash-safe writers. Each writer names every step
// that changes the disk before it takes it; the failure point may make that
// step fail as a full disk or a refusing folder would. Tests use it to fail
// a write at each step in turn, or to end a process right there, as a crash
// would.
//
// Some steps use what a file system may lack: failing them is what such a
// file system does, and the writer goes on another way.
// - ExclusiveRename and Swap use flags of the rename call that network
//   folders and many FUSE file systems refuse. A failed ExclusiveRename
//   falls back to a Rename that looks first; a failed Swap to renames of the
//   writer's own.
// - Lock takes a lock file's lock, which an NFS mount without its lock
//   service refuses: the writer then works without one (Lock/FolderLock.h).

#include <filesystem>
#include <functional>

enum class EWriteStep
{
    MakeFolder,
    CreateFile,
    WriteFile,
    SyncFile,
    LinkFile,
    Rename,
    ExclusiveRename,
    Swap,
    SyncFolder,
    Remove,
    Lock,
};

// Asked before each step with the path that the step changes; true makes the
// step fail. Empty, as the game passes it: nothing fails. A writer may keep
// copies of it, so one that counts steps keeps its count outside itself.
using FWriteFaults = std::function<bool(EWriteStep Step, const std::filesystem::path& Path)>;

inline bool StepFails(const FWriteFaults& Faults, EWriteStep Step, const std::filesystem::path& Path)
{
    return Faults && Faults(Step, Path);
}
