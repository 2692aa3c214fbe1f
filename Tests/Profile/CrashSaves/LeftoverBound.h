#pragma once

// What kills may leave outside the saves' layout (SaveLeftovers.h) until a
// save sweeps it away, counted from the names each writer's steps make.
//
// A writer sweeps what ended writers left only once it holds the folder's
// lock (Resources/Files/Lock/FolderLock.h); on its way to the lock it makes
// names of its own, and a kill there leaves them for the next writer that
// gets through. So what stays after a kill is at most:
// - the lock's two names that every writer shares, ".lock" and
//   ".lock.break";
// - what the last writer that got through to its sweep made for its save
//   and had not removed yet (SaveNames);
// - for each writer killed since, the three names it has at once on its
//   way to the lock: its draft ".lock.tmp-<owner>", its draft of the break
//   lock ".lock.break.tmp-<owner>" and ".lock.gone.tmp-<owner>", where it
//   puts an ended breaker's lock file that it removes (the taker of each
//   lock name draws an owner of its own).
// The probe sees no sweep, only saves that returned (each swept), so it
// counts every kill since the last save that returned.

#include "Profile/CrashSaves/SaveVersions.h"

#include <cstddef>
#include <string>

namespace CrashSaves
{
struct FLeftoverBound
{
    size_t SharedLockNames = 0;
    size_t SaveNames = 0;
    size_t NamesPerKill = 0;
    size_t Kills = 0;

    size_t Total() const { return SharedLockNames + SaveNames + NamesPerKill * Kills; }
    // "15: 2 of the lock, 10 of a save, 3 for each of 1 kill since the last
    // save that returned".
    std::string Text() const;
};

// The bound after Kills kills since the last save of the writer that
// returned, the last kill included.
FLeftoverBound LeftoverBoundOf(ESaveWriter Writer, size_t Kills);
} // namespace CrashSaves
