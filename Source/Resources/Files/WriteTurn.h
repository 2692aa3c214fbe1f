#pragma once

// Writers of one thing (a session slot, say) taking turns, across threads,
// processes and machines sharing a folder: each waits for the lock of the
// thing's lock file, writes, and removes the file while it still holds the
// lock, so that no lock file stays once the writers are done. Where the
// folder refuses locks there are no turns: writers go on at once, and must
// be safe side by side on their own.

#include "Platform/Files/FileLock.h"
#include "Resources/Files/WriteFaults.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

class FWriteTurn
{
public:
    // Waits up to Patience for the turn. Nothing when the patience runs out
    // or the folder refuses the file.
    static std::optional<FWriteTurn> Wait(const std::filesystem::path& LockPath, std::chrono::milliseconds Patience,
                                          const FWriteFaults& Faults);

    FWriteTurn(FWriteTurn&& Other) noexcept = default;
    FWriteTurn& operator=(FWriteTurn&& Other) noexcept = default;
    // Removes the lock file and ends the turn.
    ~FWriteTurn();

private:
    FWriteTurn(std::optional<FFileLock> InLock, FWriteFaults InFaults);

    std::optional<FFileLock> Lock;
    FWriteFaults Faults;
};

// Removes a turn's lock file that no writer holds: what a writer killed in
// its turn left.
void RemoveAbandonedTurn(const std::filesystem::path& LockPath, const FWriteFaults& Faults);

// Calls Done until it says true, waiting a little longer each time; false
// when Patience ran out first. The waits are short enough that a lock that a
// save of a few milliseconds holds is seen free soon after.
bool WaitUntil(std::chrono::milliseconds Patience, const std::function<bool()>& Done);
