#pragma once

// The steps a save takes, as its failure point hears of them, so that a save
// that failed among others can tell where it stopped: the failure point
// hears of each step before it is taken, so the last step it heard of is the
// one that failed, or came right before what failed. The removals of what
// it gives up come after that, and are left out with the folders' flushes.

#include "Resources/Files/WriteFaults.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace CrashSaves
{
// "create", "rename-noreplace", ...: the step as the traces name it.
std::string_view WriteStepName(EWriteStep Step);

class FStepTrace
{
public:
    FStepTrace();

    // Faults, each step it is asked about that is not a removal or a flush
    // of a folder recorded, with whether it refused it.
    FWriteFaults Around(FWriteFaults Faults) const;

    // "make-folder Pilot/.default.tmp-1-2, ..., rename Pilot/default", the
    // last Count steps.
    std::string LastSteps(size_t Count) const;

private:
    // Shared with the failure points handed out, which the writers copy.
    std::shared_ptr<std::vector<std::string>> Steps;
};
} // namespace CrashSaves
