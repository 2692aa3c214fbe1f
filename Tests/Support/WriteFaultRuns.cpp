/*
 * Wraps a crash-safe writer's failure point so that each step it really takes gets a number, then
 * lets a test list those steps, fail chosen ones, run a hook just before one, or kill a forked
 * child there. CountedFaults is the shared piece: every run starts its own counter at zero and
 * hands the counted failure point to Write once. Because steps refused by Base return before being
 * counted, the numbers a test reads from RecordWriteSteps with a given Base name the same steps in
 * the other runs with that Base. The remaining helpers read a recorded list or a folder after a
 * run.
 */
#include "Support/WriteFaultRuns.h"

#include "Resources/Files/TemporaryNames.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace Fixture
{
namespace
{
// A failure point that numbers the steps Base lets through and fails those
// listed, calling Reached first with each number.
FWriteFaults CountedFaults(const FWriteFaults& Base, std::span<const size_t> Failing, size_t& Count,
                           const std::function<void(size_t Index, const FWriteStepCall& Call)>& Reached)
{
    // Base and Count are captured by reference and Failing is a view, so all three must outlive
    // the call to Write; each run function keeps them on its own stack for that call.
    return [&Base, Failing, &Count, Reached](EWriteStep Step, const std::filesystem::path& Path)
    {
        // A step Base refuses is reported as failed without taking a number, so number i stays the
        // i-th step the writer really takes.
        if (StepFails(Base, Step, Path))
        {
            return true;
        }
        // Post-increment: the first counted step is number 0.
        const size_t Index = Count++;
        if (Reached)
        {
            // Reached runs before the fail decision is returned, which lets a Meet hook or a kill
            // act before the step itself happens.
            Reached(Index, {Step, Path});
        }
        // For example, with Failing {2} the third counted step fails and every other counted step
        // goes ahead.
        return std::ranges::find(Failing, Index) != Failing.end();
    };
}
} // namespace

std::vector<FWriteStepCall> RecordWriteSteps(const FFaultyWrite& Write, const FWriteFaults& Base,
                                             std::span<const size_t> Failing)
{
    std::vector<FWriteStepCall> Steps;
    size_t Count = 0;
    // Steps listed in Failing are recorded as well, since recording happens in Reached before the
    // fail decision.
    Write(CountedFaults(Base, Failing, Count, [&](size_t, const FWriteStepCall& Call) { Steps.push_back(Call); }));
    return Steps;
}

bool RunFailingAtStep(size_t Index, const FFaultyWrite& Write, const FWriteFaults& Base)
{
    // The one index becomes a one-element span over the parameter, which lives for the whole call.
    return RunFailingAtSteps(std::span(&Index, 1), Write, Base);
}

bool RunFailingAtSteps(std::span<const size_t> Failing, const FFaultyWrite& Write, const FWriteFaults& Base)
{
    size_t Count = 0;
    return Write(CountedFaults(Base, Failing, Count, {}));
}

bool RunMeetingAtStep(size_t Index, const FFaultyWrite& Write, const std::function<void()>& Meet,
                      const FWriteFaults& Base)
{
    size_t Count = 0;
    // No step fails beyond Base here; Meet runs once, on step Index, or never when the writer
    // takes fewer steps.
    return Write(CountedFaults(Base, {}, Count,
                               [&](size_t Reached, const FWriteStepCall&)
                               {
                                   if (Reached == Index)
                                   {
                                       Meet();
                                   }
                               }));
}

bool RunKilledAtStep(size_t Index, const FFaultyWrite& Write, const FWriteFaults& Base, std::span<const size_t> Failing)
{
    // Flushing every C stream before fork keeps buffered output from being written twice, once by
    // each process.
    std::fflush(nullptr);
    const pid_t Child = ::fork();
    if (Child < 0)
    {
        // A failed fork reads as "not killed there".
        return false;
    }
    if (Child == 0)
    {
        size_t Count = 0;
        // In the child Write's result is ignored; if step Index is never reached the child leaves
        // through _exit(0), which skips atexit handlers and stream flushing, and the parent then
        // returns false.
        Write(CountedFaults(Base, Failing, Count,
                            [Index](size_t Reached, const FWriteStepCall&)
                            {
                                if (Reached == Index)
                                {
                                    ::raise(SIGKILL);
                                }
                            }));
        ::_exit(0);
    }
    int Status = 0;
    // True only when waitpid reaps this child and it ended by SIGKILL; a normal exit or any other
    // signal gives false.
    return ::waitpid(Child, &Status, 0) == Child && WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL;
}

std::string NameOf(ELocks Locks)
{
    // Every value other than OpenFile, that is Refused, is named "NoLocks".
    return Locks == ELocks::OpenFile ? "OpenFileLocks" : "NoLocks";
}

FWriteFaults FileSystemWith(ERenameFlags Flags, ELocks Locks)
{
    return [Flags, Locks](EWriteStep Step, const std::filesystem::path&)
    {
        // The path is ignored. Example: NoSwap fails only Swap; None fails Swap and
        // ExclusiveRename; Both fails neither; Refused locks additionally fails every Lock step.
        return (Step == EWriteStep::Swap && Flags != ERenameFlags::Both) ||
               (Step == EWriteStep::ExclusiveRename && Flags == ERenameFlags::None) ||
               (Step == EWriteStep::Lock && Locks == ELocks::Refused);
    };
}

std::optional<size_t> StepBeforeNaming(std::span<const FWriteStepCall> Steps, const std::filesystem::path& Target)
{
    // Only the first step that names Target counts; later renames onto it are ignored.
    const auto Naming = std::ranges::find_if(Steps,
                                             [&](const FWriteStepCall& Call)
                                             {
                                                 const bool bNames = Call.Step == EWriteStep::Rename ||
                                                                     Call.Step == EWriteStep::ExclusiveRename ||
                                                                     Call.Step == EWriteStep::Swap;
                                                 return bNames && Call.Path == Target;
                                             });
    // A naming step at the very start has no step before it.
    if (Naming == Steps.end() || Naming == Steps.begin())
    {
        return std::nullopt;
    }
    // Example: a naming step at position 5 gives 4.
    return static_cast<size_t>(Naming - Steps.begin()) - 1;
}

std::vector<std::string> TemporaryNamesIn(const std::filesystem::path& Folder)
{
    std::vector<std::string> Names;
    std::error_code Error;
    // An error opening or advancing the listing ends the loop without reporting it; a folder that
    // cannot be opened gives an empty list.
    for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        std::string Name = It->path().filename().string();
        if (ParseTemporaryName(Name))
        {
            Names.push_back(std::move(Name));
        }
    }
    // Sorting makes the result independent of the directory's own order, so it can be compared
    // with an expected list.
    std::ranges::sort(Names);
    return Names;
}

bool IsForwardStep(const FWriteStepCall& Call)
{
    const std::string Name = Call.Path.filename().string();
    const auto Temporary = ParseTemporaryName(Name);
    // Only a Rename or ExclusiveRename whose path parses as a temporary name with a base ending in
    // ".gone" counts as moving a folder out of the way; other names and Swap never do.
    const bool bTakenAway = (Call.Step == EWriteStep::Rename || Call.Step == EWriteStep::ExclusiveRename) &&
                            Temporary && Temporary->Base.ends_with(".gone");
    return Call.Step != EWriteStep::Remove && !bTakenAway;
}
} // namespace Fixture
