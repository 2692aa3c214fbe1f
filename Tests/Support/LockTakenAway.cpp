/*
 * Simulates another game taking a folder's lock from a writer in the middle of a write. The
 * write's steps are recorded once to find the step before Target gets its name. Then, for each way
 * of taking the lock (renamed away, removed), the folder is prepared again and the write is run.
 * At that step a callback moves the lock file away and, if that worked, takes the folder's lock
 * with no wait. Each run reports what the write said and whether the taker still held its lock
 * afterwards.
 */
#include "Support/LockTakenAway.h"

#include "Resources/Files/Lock/FolderLock.h"
#include "Resources/Files/TemporaryNames.h"

#include <memory>
#include <string>
#include <system_error>

namespace Fixture
{
namespace
{
bool TakeLockFileAway(const std::filesystem::path& Folder, ELockTakenAway How)
{
    const std::filesystem::path Lock = Folder / FolderLockBase;
    std::error_code Error;
    if (How == ELockTakenAway::Removed)
    {
        // remove gives false when nothing was there, and then no lock is taken.
        return std::filesystem::remove(Lock, Error);
    }
    const std::string Gone = std::string(FolderLockBase) + ".gone";
    // The lock file stays on disk under a temporary-style name with a drawn owner, so it is gone
    // only from its own name.
    std::filesystem::rename(Lock, Folder / TemporaryNameOf(Gone, DrawOwnerName()), Error);
    return !Error;
}

FTakenLockRun RunWithLockTakenAtStep(size_t Index, const FFaultyWrite& Write, const std::filesystem::path& Folder,
                                     ELockTakenAway How, const FWriteFaults& Base)
{
    std::unique_ptr<FFolderLock> Taker;
    const auto TakeLock = [&]
    {
        if (TakeLockFileAway(Folder, How))
        {
            // A zero wait means the take either succeeds at once or leaves Taker null; Taker lives
            // in this function, so a lock it takes stays held until the write has ended.
            Taker = FFolderLock::Take(Folder, Base, std::chrono::milliseconds(0));
        }
    };
    FTakenLockRun Run{How, Index};
    Run.bWritten = RunMeetingAtStep(Index, Write, TakeLock, Base);
    // Checked only after the write has ended; a null Taker counts as not holding.
    Run.bTakerHolds = Taker && Taker->IsHeld();
    return Run;
}
} // namespace

const char* NameOf(ELockTakenAway How)
{
    return How == ELockTakenAway::RenamedAway ? "lock file renamed away" : "lock file removed";
}

bool RunWithLockTakenBeforeNaming(const FFaultyWrite& Write, const std::filesystem::path& Folder,
                                  const std::filesystem::path& Target, const FWriteFaults& Base,
                                  const std::function<void()>& Prepare,
                                  const std::function<void(const FTakenLockRun& Run)>& Look)
{
    // Prepare also runs before the recording run, so the recorded steps come from the same
    // starting folder as each later run.
    Prepare();
    const std::optional<size_t> Step = StepBeforeNaming(RecordWriteSteps(Write, Base), Target);
    if (!Step)
    {
        return false;
    }
    for (const ELockTakenAway How : {ELockTakenAway::RenamedAway, ELockTakenAway::Removed})
    {
        Prepare();
        Look(RunWithLockTakenAtStep(*Step, Write, Folder, How, Base));
    }
    return true;
}
} // namespace Fixture
