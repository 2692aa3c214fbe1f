#include "Profile/CrashSaves/Probe/OneSave.h"

#include "Profile/CrashSaves/Probe/ProbeOptions.h"
#include "Profile/CrashSaves/SaveVersions.h"
#include "Support/WriteFaultRuns.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace CrashSaves
{
namespace
{
bool IsRename(EWriteStep Step)
{
    return Step == EWriteStep::Rename || Step == EWriteStep::ExclusiveRename || Step == EWriteStep::Swap;
}

// The failure point of the save: the file system's missing flags, and the
// pause before a rename.
FWriteFaults SaveFaults(bool bWithoutFlags, uint32_t PauseAtRename)
{
    // The writers keep copies of the failure point: they share one count.
    auto Renames = std::make_shared<uint32_t>(0);
    const FWriteFaults FileSystem =
        Fixture::FileSystemWith(bWithoutFlags ? Fixture::ERenameFlags::None : Fixture::ERenameFlags::Both);
    return [FileSystem, PauseAtRename, Renames](EWriteStep Step, const std::filesystem::path& Path)
    {
        if (StepFails(FileSystem, Step, Path))
        {
            return true;
        }
        if (IsRename(Step) && ++*Renames == PauseAtRename)
        {
            std::printf("paused\n");
            std::fflush(stdout);
            std::string Line;
            std::getline(std::cin, Line);
        }
        return false;
    };
}
} // namespace

bool IsOneSaveRole(const std::vector<std::string_view>& Arguments)
{
    return !Arguments.empty() && (Arguments[0] == "save" || Arguments[0] == "paused");
}

int RunOneSave(const std::vector<std::string_view>& Arguments)
{
    const bool bPaused = Arguments[0] == "paused";
    const size_t Fixed = bPaused ? 5 : 4;
    const auto Writer = Arguments.size() >= Fixed ? SaveWriterOfName(Arguments[1]) : std::nullopt;
    const auto Version = Arguments.size() >= Fixed ? NumberOf<uint32_t>(Arguments[3]) : std::nullopt;
    const auto PauseAt = bPaused && Arguments.size() >= Fixed ? NumberOf<uint32_t>(Arguments[4]) : std::optional(0u);
    const bool bWithoutFlags = Arguments.size() == Fixed + 1 && Arguments[Fixed] == "no-flags";
    if (!Writer || !Version || *Version == 0 || !PauseAt || (bPaused && *PauseAt == 0) ||
        (Arguments.size() != Fixed && !bWithoutFlags))
    {
        return Usage();
    }
    FVersionWriter Saver(*Writer, Arguments[2]);
    return Saver.Save(*Version, SaveFaults(bWithoutFlags, *PauseAt)) ? 0 : 1;
}
} // namespace CrashSaves
