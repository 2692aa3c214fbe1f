#pragma once

// What a saver among others does at its lock's steps, beside its failure
// point: it holds up at its first test of the folder's lock where asked, so
// that another game may judge, break or take the lock meanwhile; and it
// marks the time it holds the lock, so that two holders at once show.
//
// The mark is an exclusive lock of an open file description on one marker
// file that all savers of a run share. It lives on the local disk: the
// mounts under test keep their locks per mount. A saver counts as the holder
// from the first step of its own work (a step whose path is none of the
// lock's ".lock..." names, once it has taken a step on one of them) up to
// its next step on one of them, its giving up; flushes of folders count for
// neither. It takes the mark at that first step, and one that finds the
// mark taken has met a second holder. The mark is taken by the raw system
// call, which the tests' preloaded lock shim does not refuse.

#include "Resources/Files/WriteFaults.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace CrashSaves
{
class FLockWatch
{
public:
    // Marker: the shared file, which the driver made. HoldUp: how long the
    // first test of the folder's lock waits.
    FLockWatch(const std::filesystem::path& Marker, std::chrono::nanoseconds HoldUp);

    // False where the marker could not be opened.
    bool IsReady() const;

    // Faults, watched: the watch comes before each step's answer.
    FWriteFaults Around(FWriteFaults Faults) const;

    // Where the saver found the lock held by another while it worked:
    // "at its step create Pilot/.default.tmp-3-4"; empty when it never did.
    std::string MetAnother() const;

private:
    struct FState;
    // Shared with the failure points handed out, which the writers copy.
    std::shared_ptr<FState> State;
};
} // namespace CrashSaves
