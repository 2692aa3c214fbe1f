#pragma once

// Drives a crash-safe writer through its failure point: lists the steps it
// takes, makes one of them fail, or ends the process right before one of
// them as a kill would.

#include "Resources/Files/WriteFaults.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace Fixture
{
using FFaultyWrite = std::function<bool(const FWriteFaults& Faults)>;

struct FWriteStepCall
{
    EWriteStep Step = EWriteStep::MakeFolder;
    std::filesystem::path Path;
};

// Base, where given, fails every step it accepts in each of these runs, so
// that a writer can be sent another way (its steps still count).

// The steps that Write takes, in order.
std::vector<FWriteStepCall> RecordWriteSteps(const FFaultyWrite& Write, const FWriteFaults& Base = {});

// Write's result when its step number Index fails too.
bool RunFailingAtStep(size_t Index, const FFaultyWrite& Write, const FWriteFaults& Base = {});

// Runs Write in a child process that is killed with SIGKILL on reaching its
// step number Index, before taking it. True when the child was killed there.
bool RunKilledAtStep(size_t Index, const FFaultyWrite& Write, const FWriteFaults& Base = {});

// A step of the kind that a write may fail at and still have to leave
// nothing behind: every step but a removal.
bool IsForwardStep(EWriteStep Step);
// The number of a process that has just ended (numbers are not given out
// again at once), as the owner of what a killed writer left.
uint64_t EndedProcessId();
} // namespace Fixture
