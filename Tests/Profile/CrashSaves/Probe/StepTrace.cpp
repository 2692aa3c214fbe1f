#include "Profile/CrashSaves/Probe/StepTrace.h"

#include "Support/WriteFaultRuns.h"

#include <fmt/format.h>

#include <iterator>
#include <string_view>

namespace CrashSaves
{
namespace
{
// In the order of EWriteStep.
constexpr std::string_view StepNames[] = {"make-folder", "create",           "write", "sync",        "link",
                                          "rename",      "rename-noreplace", "swap",  "sync-folder", "remove"};
static_assert(std::size(StepNames) == static_cast<size_t>(EWriteStep::Remove) + 1);
} // namespace

FStepTrace::FStepTrace() : Steps(std::make_shared<std::vector<std::string>>()) {}

FWriteFaults FStepTrace::Around(FWriteFaults Faults) const
{
    return [Faults = std::move(Faults), Steps = Steps](EWriteStep Step, const std::filesystem::path& Path)
    {
        const bool bRefused = StepFails(Faults, Step, Path);
        // A flush of a folder cannot fail a save.
        if (!Fixture::IsForwardStep({Step, Path}) || Step == EWriteStep::SyncFolder)
        {
            return bRefused;
        }
        Steps->push_back(fmt::format("{} {}{}", StepNames[static_cast<size_t>(Step)],
                                     (Path.parent_path().filename() / Path.filename()).string(),
                                     bRefused ? " (refused by the file system)" : ""));
        return bRefused;
    };
}

std::string FStepTrace::LastSteps(size_t Count) const
{
    std::string Text;
    const size_t First = Steps->size() > Count ? Steps->size() - Count : 0;
    for (size_t Index = First; Index < Steps->size(); ++Index)
    {
        fmt::format_to(std::back_inserter(Text), "{}{}", Text.empty() ? "" : ", ", (*Steps)[Index]);
    }
    return Text.empty() ? "no step" : Text;
}
} // namespace CrashSaves
