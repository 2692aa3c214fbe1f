#include "Profile/CrashSaves/LeftoverBound.h"

#include <fmt/format.h>

namespace CrashSaves
{
namespace
{
constexpr size_t SharedLockNames = 2;
constexpr size_t LockTakingNames = 3;

// What one save of the writer has made and not yet removed, at most, at any
// instant past its sweep (where the lock's own names are counted apart).
size_t SaveNamesOf(ESaveWriter Writer)
{
    switch (Writer)
    {
    case ESaveWriter::Settings:
        // "qzconf.txt.tmp-<owner>", and the backup's link
        // "qzconf.txt.bak.tmp-<owner>" until it takes the backup's name.
        return 2;
    case ESaveWriter::Scores:
        // "qz.sco.tmp-<owner>".
        return 1;
    case ESaveWriter::DefaultSession:
    case ESaveWriter::CoopCopy:
        // Where the file system cannot swap two folders in one step: the new
        // slot ".default.tmp-<owner>" with the level text, the header and
        // the backups of both (5), beside the old slot stepped aside,
        // ".default.old.tmp-<owner>", with the same four (5), until the new
        // one takes the slot's name. A folder that goes is renamed first
        // (".default.old.gone.tmp-<owner>") and then emptied: no more names.
        // (The kill rounds put no files of the player's own into the slot,
        // which both folders would carry too.)
        return 10;
    case ESaveWriter::NumberedSlots:
        // The new slot ".s<number>.tmp-<owner>" with its header, level text
        // and thumbnail (4); once it has its name, the eighth slot (4) until
        // it is pruned. A save prunes before it writes, so the two are never
        // there at once.
        return 4;
    }
    return 0;
}
} // namespace

std::string FLeftoverBound::Text() const
{
    return fmt::format("{}: {} of the lock, {} of a save, {} for each of {} kill{} since the last save that returned",
                       Total(), SharedLockNames, SaveNames, NamesPerKill, Kills, Kills == 1 ? "" : "s");
}

FLeftoverBound LeftoverBoundOf(ESaveWriter Writer, size_t Kills)
{
    return {SharedLockNames, SaveNamesOf(Writer), LockTakingNames, Kills};
}
} // namespace CrashSaves
