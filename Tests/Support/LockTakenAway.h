#pragma once

// Another game takes the lock of a folder from the writer that holds it, as
// it does once it judged a holder ended that stalled for longer than any
// save takes (Resources/Files/Lock/LockJudge.h): the lock file goes from under
// the writer, and the other game takes the folder's lock with its own.

#include "Resources/Files/WriteFaults.h"
#include "Support/WriteFaultRuns.h"

#include <cstddef>
#include <filesystem>
#include <functional>

namespace Fixture
{
enum class ELockTakenAway
{
    // To a name of the other game's own, which it has not removed yet.
    RenamedAway,
    Removed,
};

const char* NameOf(ELockTakenAway How);

struct FTakenLockRun
{
    ELockTakenAway How = ELockTakenAway::RenamedAway;
    // The number of the write's step before which it was taken.
    size_t Step = 0;
    // What the write said.
    bool bWritten = false;
    // Whether the other game took the lock, and the lock's name still leads
    // to its file once the write has ended.
    bool bTakerHolds = false;
};

// Runs Write once for each way of taking its lock away, each time after
// Prepare: the other game takes the lock of Folder right before the step
// that comes before the first one giving Target its name (StepBeforeNaming),
// where a writer last checks that the lock is still its own, and holds it
// until the write has ended. Look looks at the folder after each run. False
// when no step names Target.
bool RunWithLockTakenBeforeNaming(const FFaultyWrite& Write, const std::filesystem::path& Folder,
                                  const std::filesystem::path& Target, const FWriteFaults& Base,
                                  const std::function<void()>& Prepare,
                                  const std::function<void(const FTakenLockRun& Run)>& Look);
} // namespace Fixture
