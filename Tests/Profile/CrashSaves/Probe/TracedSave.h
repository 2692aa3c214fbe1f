#pragma once

// One save of a saver the probe starts, which tells where and why it
// stopped when it fails: how long it took, what the writer printed on the
// standard error stream (the player's word of it) and its last steps
// (StepTrace.h). The co-op copy goes the game's own way where the file
// system has the rename flags; that way takes no failure point, so its
// steps go untold and unwatched.

#include "Profile/CrashSaves/Probe/LockWatch.h"
#include "Profile/CrashSaves/Probe/StepTrace.h"
#include "Profile/CrashSaves/SaveVersions.h"

#include <cstdint>
#include <string>

namespace CrashSaves
{
class FTracedSave
{
public:
    // As a file system with both rename flags, or without them; with the
    // steps watched where a watch is given.
    FTracedSave(ESaveWriter Writer, bool bWithoutFlags, const FLockWatch* Watch = nullptr);

    // Saves Version through Saver once; whether the writer reported success.
    bool Run(FVersionWriter& Saver, uint32_t Version);

    // For a failed save: "after 3004 ms; it printed nothing; its last steps:
    // create Pilot/.lock.tmp-1-2, ...".
    std::string Told() const;

private:
    FStepTrace Trace;
    bool bTraced = false;
    FWriteFaults Faults;
    uint64_t TookNs = 0;
    std::string Printed;
};
} // namespace CrashSaves
