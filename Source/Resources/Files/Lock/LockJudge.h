#pragma once

// Judging the holder of a folder's lock file (FolderLock.h) that another
// writer finds at the lock's name. The holder has ended only where that
// shows for certain; without proof it is at work, however long it takes,
// up to an age no save reaches:
// - its text names a process that this game can see (same boot, same pid
//   namespace), and that process has ended;
// - its text names a process that this game cannot see, its lock is free,
//   and its text says that the lock was taken on this boot of this machine
//   through this same mount (another machine's lock, or one taken through
//   another mount of a file system that keeps its locks per mount, may not
//   show here; a process seen running is at work whatever its lock shows);
// - it is dated more than StaleLockAge away from the folder's own clock:
//   older, or ahead (a folder whose clock was set back).
//
// The text, written by the holder:
//   process <boot> <pid namespace> <time namespace> <pid> <start>
//   taker <owner>
//   locked <boot> <device>
// the last line once it holds the lock, and only where the lock shows to
// other opens of the name (never where the folder refuses locks). The
// taker's line tells whose a lock file is: some file systems (sshfs,
// unionfs-fuse, CIFS without server inode numbers) number each name of a
// file apart, and give the number of a name to whatever file has it next,
// so that no inode number tells one file from another there.

#include "Platform/Files/LockFile.h"
#include "Resources/Files/WriteFaults.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// No save takes this long, also on a slow network folder or in a game
// stopped in a debugger; a killed game's lock that nothing else tells about
// still goes within the session.
inline constexpr std::chrono::minutes StaleLockAge{10};

// The text of the taker Owner's lock file, up to its lock.
std::string TakerText(std::string_view Owner);
// The third line, for a lock taken through the file; empty where the system
// gives no boot to name.
std::string HoldLine(const FFileIdentity& File);

// The taker that the file at Path names, as a fresh open of the name shows
// it: empty for a file whose text names none, nothing where no file has
// the name (or it cannot be opened).
std::optional<std::string> TakerAt(const std::filesystem::path& Path);

enum class ELockHolder : uint8_t
{
    // Nothing has the name.
    None,
    // The file of the taker that judges.
    Own,
    AtWork,
    Ended,
    // Something that no writer makes has the name: a folder, a link, a
    // pipe. Nothing that a game does takes it away.
    NotALockFile,
};

struct FFoundLock
{
    ELockHolder Holder = ELockHolder::None;
    // The file judged, held open.
    std::optional<FLockFile> File;
    // The taker its text names (empty where it names none): what tells the
    // file at the name again.
    std::string Taker;
};

// Judges the file at Path for the taker Owner (none: for nobody's own).
// FolderNow is the time by the folder's own clock: when a file was just
// written there.
FFoundLock JudgeLockFile(const std::filesystem::path& Path, std::chrono::system_clock::time_point FolderNow,
                         const FWriteFaults& Faults, std::string_view Owner = {});

// Removes the lock file of the taker Taker from the name Path, and lets
// File (a handle on it) go. The file first takes the name Private, out of
// everybody's way, and goes only when the text there still names Taker,
// once File is let go (a file removed while open lingers on some FUSE file
// systems); a file that names another taker (one that took the name in
// between) is put back untouched. Where Taker's file keeps the name (the
// folder refused the rename), Stays hears of it before File goes. True
// when no file of Taker has the name any more.
bool RemoveLockName(const std::filesystem::path& Path, FLockFile File, std::string_view Taker,
                    const std::filesystem::path& Private, const FWriteFaults& Faults,
                    const std::function<void(const FLockFile& File)>& Stays = {});
