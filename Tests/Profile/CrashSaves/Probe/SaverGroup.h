#pragma once

// Saves of one writer from several games at once. Each saver is this
// program again in the role
//   CrashSavesProbe together WRITER FOLDER VERSION DELAY_NS MARKER HOLDUP_NS
//                   [no-flags]
// which makes its writer (with the co-op copy's link), reports on
// descriptor 3 that it is ready, waits until its descriptor 4, the gate,
// reaches its end, then DELAY_NS nanoseconds more (games that save at once
// are seldom in step to the microsecond), saves the version once and
// reports whether the save returned success, and what a failed one told
// (TracedSave.h); it ends with 0 when it did, 1 when it did not and 2 on a
// refused call. Its steps are watched (LockWatch.h): it marks the time it
// holds the lock on the file MARKER, reports before its end where it found
// the lock held by another meanwhile, and holds up HOLDUP_NS nanoseconds at
// its first test of the folder's lock. The driver opens the gate of all
// savers of a group at once. With no-flags the writer goes the ways of a
// file system that refuses the rename flags.

#include "Profile/CrashSaves/ConcurrentJudge.h"
#include "Profile/CrashSaves/SaveVersions.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CrashSaves
{
bool IsTogetherRole(const std::vector<std::string_view>& Arguments);
int RunTogether(const std::vector<std::string_view>& Arguments);

struct FSaverGroupPlan
{
    ESaveWriter Writer = ESaveWriter::DefaultSession;
    // The folder through each mount of it: saver i saves through the path
    // i modulo their count.
    std::vector<std::filesystem::path> Paths;
    // One saver for each, all distinct, and how long after the gate opens
    // each one starts (none: at once).
    std::vector<uint32_t> Versions;
    std::vector<uint64_t> StartDelaysNs;
    bool bWithoutFlags = false;
    // The saver killed with SIGKILL this long after the gate opens, if any.
    std::optional<size_t> Victim;
    uint64_t KillDelayNs = 0;
    // The file on which the savers mark the time they hold the lock, and how
    // long each one holds up at its first test of the folder's lock (none:
    // not at all).
    std::filesystem::path Marker;
    std::vector<uint64_t> HoldUpsNs;
    // Each saver in a pid namespace of its own.
    bool bOwnPidNamespaces = false;
};

struct FSaverEnd
{
    uint32_t Version = 0;
    ESaverEnd End = ESaverEnd::Broken;
    // From the gate's opening to the report of the save's end.
    uint64_t TookNs = 0;
    // Why it broke, or where a failed save stopped.
    std::string Detail;
    // Where it found the lock held by another while it worked; empty when
    // it never did.
    std::string MetAnotherHolder;
};

// Starts one saver per version, opens the gate once every one is ready,
// kills the victim, and waits for all of them (each within the children's
// patience). Every saver has ended and been waited for on return.
std::vector<FSaverEnd> RunSaverGroup(const FSaverGroupPlan& Plan);
} // namespace CrashSaves
