#pragma once

// Drives a crash-safe writer through its failure point: lists the steps it
// takes, makes some of them fail, or ends the process right before one of
// them as a kill would.

#include "Resources/Files/WriteFaults.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Fixture
{
using FFaultyWrite = std::function<bool(const FWriteFaults& Faults)>;

struct FWriteStepCall
{
    EWriteStep Step = EWriteStep::MakeFolder;
    std::filesystem::path Path;
};

// Base, where given, fails every step it accepts in each of these runs, as a
// file system without some rename flag would, so that a writer is sent
// another way. Those steps do nothing, so they are not counted: step number
// i is the i-th step the writer really takes. Failing lists steps that fail
// as well, by number.

// The steps that Write takes, in order.
std::vector<FWriteStepCall> RecordWriteSteps(const FFaultyWrite& Write, const FWriteFaults& Base = {},
                                             std::span<const size_t> Failing = {});

// Write's result when its step number Index fails too.
bool RunFailingAtStep(size_t Index, const FFaultyWrite& Write, const FWriteFaults& Base = {});

// Write's result when every step listed in Failing fails.
bool RunFailingAtSteps(std::span<const size_t> Failing, const FFaultyWrite& Write, const FWriteFaults& Base = {});

// Write's result when Meet runs right before its step number Index, as
// another game acting in the same folder at that moment.
bool RunMeetingAtStep(size_t Index, const FFaultyWrite& Write, const std::function<void()>& Meet,
                      const FWriteFaults& Base = {});

// Runs Write in a child process that is killed with SIGKILL on reaching its
// step number Index, before taking it. True when the child was killed there.
bool RunKilledAtStep(size_t Index, const FFaultyWrite& Write, const FWriteFaults& Base = {},
                     std::span<const size_t> Failing = {});

// The number of the step right before the first one that gives Target its
// name (a rename, or a swap of two folders): the last step that a writer
// takes before it checks that the folder's lock is still its own and puts
// its work in place. Nothing when no step names Target, or the first does.
std::optional<size_t> StepBeforeNaming(std::span<const FWriteStepCall> Steps, const std::filesystem::path& Target);

// The temporary entries of a folder (lock files and their drafts included),
// sorted.
std::vector<std::string> TemporaryNamesIn(const std::filesystem::path& Folder);

// What a file system offers of the rename call's flags: both, all but the
// swap of two folders (as on Windows), or neither (network folders and many
// FUSE file systems).
enum class ERenameFlags
{
    Both,
    NoSwap,
    None,
};

// What a file system offers of locks: locks of the open file, or none (an
// NFS mount whose lock service does not run).
enum class ELocks
{
    OpenFile,
    Refused,
};

// A test parameter's name for a kind of locks, such as "OpenFileLocks".
std::string NameOf(ELocks Locks);

// Names the cases of a test parameterised on locks by their kind.
struct FLocksName
{
    template <typename FInfo>
    std::string operator()(const FInfo& Info) const
    {
        return NameOf(Info.param);
    }
};

// The failure point of such a file system: it refuses the steps that need a
// flag or a lock it lacks.
FWriteFaults FileSystemWith(ERenameFlags Flags, ELocks Locks = ELocks::OpenFile);

// A step of the kind that a write may fail at and still have to leave
// nothing behind: every step but those of a removal (the removal itself, and
// the rename that takes a folder out of the way first, to a name whose base
// ends in ".gone").
bool IsForwardStep(const FWriteStepCall& Call);
} // namespace Fixture
