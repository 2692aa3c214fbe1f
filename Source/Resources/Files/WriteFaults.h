#pragma once

// A failure point for the crash-safe writers. Each writer names every step
// that changes the disk before it takes it; the failure point may make that
// step fail as a full disk or a refusing folder would. Tests use it to fail
// a write at each step in turn, or to end a process right there, as a crash
// would.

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
    Swap,
    SyncFolder,
    Remove,
};

// Asked before each step with the path that the step changes; true makes the
// step fail. Empty, as the game passes it: nothing fails.
using FWriteFaults = std::function<bool(EWriteStep Step, const std::filesystem::path& Path)>;

inline bool StepFails(const FWriteFaults& Faults, EWriteStep Step, const std::filesystem::path& Path)
{
    return Faults && Faults(Step, Path);
}
