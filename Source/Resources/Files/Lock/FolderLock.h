#pragma once

// The one writer of a folder. A save (of the settings, the scores, a
// player's sessions) takes the lock of the folder it writes into and holds
// it to its end: no other game writes there meanwhile, on this machine or
// on another sharing the folder, so everything temporary in the folder
// belongs to ended writers, and the holder recovers it before it writes.
//
// The lock is the file ".lock". A writer writes its text whole under a name
// of its own, ".lock.tmp-<owner>", and gives it the lock's name by a link,
// which only one writer can do (by an exclusive create where the folder has
// no links). The file at the name is its own when the text there has its
// taker line (LockJudge.h): some file systems show a file's second name as
// another file, and give a name's inode number to the next file that has
// the name, so no inode number tells whose a file is. It then takes the
// file's lock through the name and, where others see that lock, notes in
// the text that it holds it, and where. It gives the name up before it lets
// go of the lock, so that nobody finds the name of a writer at work with its
// lock free.
//
// Another writer that finds the name taken counts its holder at work until
// it knows better (LockJudge.h), waits for it up to its patience, then
// gives up: the folder is left as it was. A holder that has ended loses its
// name only under the break lock, ".lock.break", taken the same way: two
// writers that judged it ended at once would otherwise race, and the later
// one's removal could take the name from a writer that took it in between.
// A writer removes a lock file only while its text names the taker judged,
// and puts back untouched whatever else it finds it moved.
// Something that no writer makes at either name (a folder, a link, a pipe)
// fails every save at once, and the player is told to remove it; so does an
// ended game's lock file that this user may not remove (another user's, in
// a folder where only a file's owner may remove it), and the player is told
// whose it is.

#include "Platform/Files/LockFile.h"
#include "Resources/Files/WriteFaults.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The base of the lock's own names: ".lock", the draft ".lock.tmp-<owner>".
inline constexpr std::string_view FolderLockBase = ".lock";

// How long a save or a load waits, in all, for another game's save: a save
// takes milliseconds; this is for a few games saving at once on a slow
// network folder, and short enough that the game's window never stays
// silent for long enough that the desktop offers to end it.
inline constexpr std::chrono::milliseconds LockPatience{3000};

class FFolderLock
{
public:
    // The lock of Folder, waited for up to Patience. Nothing when the wait
    // ran out, or the folder refuses the lock's files.
    static std::unique_ptr<FFolderLock> Take(const std::filesystem::path& Folder, const FWriteFaults& Faults,
                                             std::chrono::milliseconds Patience = LockPatience);

    FFolderLock(const FFolderLock&) = delete;
    FFolderLock& operator=(const FFolderLock&) = delete;
    // Gives the lock up: the name goes before the lock.
    ~FFolderLock();

    const std::filesystem::path& Folder() const { return LockFolder; }

    // Folder \ "<Base>.tmp-<owner>": a name of this writer's own.
    std::filesystem::path PathOf(std::string_view Base) const;

    // Whether the lock's name still shows this writer's file, as its taker
    // line tells. A writer whose lock was taken from it (after it stalled
    // for longer than any save takes) puts nothing in place.
    bool IsHeld() const;

    // Removes an entry of the folder with everything below it. A folder first
    // takes a name of this writer's, "<base>.gone.tmp-<owner>" (the base of a
    // temporary name, else "." and the name): a removal cut short never
    // passes for the folder it was. False when anything stays.
    bool Discard(const std::filesystem::path& Entry) const;

    // Discards the temporary entries of the folder whose base Accepts
    // takes, and the drafts and private names of the lock's takers: what
    // ended writers left. Across machines no holder can tell a waiting
    // taker's draft from an ended one's; a waiter whose draft went writes
    // another. What cannot be removed (another user's, say) stays.
    void DiscardLeftovers(const std::function<bool(std::string_view Base)>& Accepts) const;

private:
    FFolderLock(std::filesystem::path InFolder, std::string InOwner, FLockFile InFile, FWriteFaults InFaults);

    std::filesystem::path LockFolder;
    std::string Owner;
    // Holds the lock, where the folder takes locks.
    FLockFile File;
    FWriteFaults Faults;
};

// The temporary entries of a folder ("<base>.tmp-<owner>"): what ended
// writers left, for the holder of its lock.
struct FTemporaryEntry
{
    std::string Name;
    std::string Base;
};
std::vector<FTemporaryEntry> ListTemporaryEntries(const std::filesystem::path& Folder);
