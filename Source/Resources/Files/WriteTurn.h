#pragma once

// Writers of one thing (a session slot, say) taking turns, across threads,
// processes and machines sharing a folder. A writer's turn is a second name
// of its owner's lock file (HeldFile.h): one writer at a time can give a
// file that name, and the others wait while it leads to the lock file of a
// writer at work. A holder removes it before it lets go of its lock file,
// and whoever finds it leading to one whose writer is gone removes it, so
// that no turn stays once the writers are done.
//
// Where the turn cannot be had at all (a folder without links, or a turn
// that another user's game left where this one cannot open it), a writer
// goes on without one; the writers must be safe side by side all the same.

#include "Resources/Files/HeldFile.h"
#include "Resources/Files/WriteFaults.h"
#include "Resources/Files/WriteOwner.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

class FWriteTurn
{
public:
    // Waits up to Patience for the owner's turn at TurnPath. Nothing when
    // the patience runs out first. The owner must outlive the turn.
    static std::optional<FWriteTurn> Wait(const std::filesystem::path& TurnPath, const FWriteOwner& Owner,
                                          std::chrono::milliseconds Patience, const FWriteFaults& Faults);

    FWriteTurn(FWriteTurn&& Other) noexcept;
    FWriteTurn& operator=(FWriteTurn&& Other) noexcept;
    // Ends the turn: its file goes.
    ~FWriteTurn();

private:
    FWriteTurn(std::filesystem::path InPath, const FHeldFile* InLockFile, FWriteFaults InFaults);
    void End();

    std::filesystem::path Path;
    // The owner's lock file that the turn names; none for a writer that goes
    // on without a turn.
    const FHeldFile* LockFile = nullptr;
    FWriteFaults Faults;
};

// Removes a turn whose holder is gone: what a writer killed in its turn left.
void RemoveAbandonedTurn(const std::filesystem::path& TurnPath, const FWriteFaults& Faults);

// Calls Done until it says true, waiting a little longer each time; false
// when Patience ran out first. The waits are short enough that a turn that
// a save of a few milliseconds holds is seen free soon after.
bool WaitUntil(std::chrono::milliseconds Patience, const std::function<bool()>& Done);
