/*
 * Names each write step and records the forward steps a save is asked about, so that LastSteps can
 * tell where a failed save stopped. The record is one list shared by every failure point that
 * Around hands out. Each wrapped point's answer is passed back unchanged, so the trace only
 * listens.
 */
#include "Profile/CrashSaves/Probe/StepTrace.h"

#include "Support/WriteFaultRuns.h"

#include <fmt/format.h>

#include <iterator>
#include <string_view>

namespace CrashSaves
{
// A switch, so that a step added to the writers is named here too (the
// compiler asks for it).
std::string_view WriteStepName(EWriteStep Step)
{
    switch (Step)
    {
    case EWriteStep::MakeFolder:
        return "make-folder";
    case EWriteStep::CreateFile:
        return "create";
    case EWriteStep::WriteFile:
        return "write";
    case EWriteStep::SyncFile:
        return "sync";
    case EWriteStep::LinkFile:
        return "link";
    case EWriteStep::Rename:
        return "rename";
    case EWriteStep::ExclusiveRename:
        return "rename-noreplace";
    case EWriteStep::Swap:
        return "swap";
    case EWriteStep::SyncFolder:
        return "sync-folder";
    case EWriteStep::Remove:
        return "remove";
    case EWriteStep::Lock:
        return "lock";
    }
    // Reached only for a value outside the enumerators, such as a number cast to EWriteStep.
    return "step";
}

FStepTrace::FStepTrace() : Steps(std::make_shared<std::vector<std::string>>()) {}

FWriteFaults FStepTrace::Around(FWriteFaults Faults) const
{
    // Steps is captured by shared pointer, so every copy of the returned point that a writer keeps
    // appends to this trace's one list.
    return [Faults = std::move(Faults), Steps = Steps](EWriteStep Step, const std::filesystem::path& Path)
    {
        const bool bRefused = StepFails(Faults, Step, Path);
        // A flush of a folder cannot fail a save.
        if (!Fixture::IsForwardStep({Step, Path}) || Step == EWriteStep::SyncFolder)
        {
            return bRefused;
        }
        // Named by parent folder and file; a refused create of .../Pilot/.lock.tmp-1-2 records
        // "create Pilot/.lock.tmp-1-2 (refused by the file system)".
        Steps->push_back(fmt::format("{} {}{}", WriteStepName(Step),
                                     (Path.parent_path().filename() / Path.filename()).string(),
                                     bRefused ? " (refused by the file system)" : ""));
        return bRefused;
    };
}

std::string FStepTrace::LastSteps(size_t Count) const
{
    std::string Text;
    // With 10 steps and Count 6, First is 4 and steps 4 to 9 are joined; with fewer steps than
    // Count, all of them are.
    const size_t First = Steps->size() > Count ? Steps->size() - Count : 0;
    for (size_t Index = First; Index < Steps->size(); ++Index)
    {
        fmt::format_to(std::back_inserter(Text), "{}{}", Text.empty() ? "" : ", ", (*Steps)[Index]);
    }
    return Text.empty() ? "no step" : Text;
}
} // namespace CrashSaves
