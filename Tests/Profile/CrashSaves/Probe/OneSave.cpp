/*
 * Runs the one-save and load roles, each in a process of its own. RunOneSave checks the arguments,
 * builds a failure point from SaveFaults that brings in the file system's rename flags and a pause
 * before a chosen rename, saves once through FVersionWriter and prints the outcome with its time;
 * RunLoad loads with LoadWriterSave and prints the version found. The pause count lives behind a
 * shared pointer, so every copy of the failure point counts the same renames.
 */
#include "Profile/CrashSaves/Probe/OneSave.h"

#include "Profile/CrashSaves/Probe/ProbeOptions.h"
#include "Profile/CrashSaves/SaveJudge.h"
#include "Profile/CrashSaves/SaveVersions.h"
#include "Support/WriteFaultRuns.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace CrashSaves
{
namespace
{
// A rename of the save's own files and folders; those of the folder's lock
// file are not counted.
bool IsRenameOfTheSave(EWriteStep Step, const std::filesystem::path& Path)
{
    const std::string Name = Path.filename().string();
    // Lock file names are told apart by a ".lock." prefix or a ".lock" suffix, so renames of the
    // lock never move the pause count.
    const bool bLockFile = Name.starts_with(".lock.") || Name.ends_with(".lock");
    return !bLockFile &&
           (Step == EWriteStep::Rename || Step == EWriteStep::ExclusiveRename || Step == EWriteStep::Swap);
}

// The failure point of the save: the file system's missing flags, and the
// pause before a rename.
FWriteFaults SaveFaults(bool bWithoutFlags, uint32_t PauseAtRename)
{
    // The writers keep copies of the failure point: they share one count.
    auto Renames = std::make_shared<uint32_t>(0);
    // Both rename flags, or none of them with no-flags.
    const FWriteFaults FileSystem =
        Fixture::FileSystemWith(bWithoutFlags ? Fixture::ERenameFlags::None : Fixture::ERenameFlags::Both);
    return [FileSystem, PauseAtRename, Renames](EWriteStep Step, const std::filesystem::path& Path)
    {
        // A step the file system refuses returns before the count, so a refused rename never
        // counts toward the pause.
        if (StepFails(FileSystem, Step, Path))
        {
            return true;
        }
        // With PauseAtRename 0, as for a plain save, the count starts at 1 and never meets it.
        // With 2, the first rename of the save makes the count 1, and the second makes it 2 and
        // pauses before its answer is given.
        if (IsRenameOfTheSave(Step, Path) && ++*Renames == PauseAtRename)
        {
            // The flush makes "paused" show at once where stdout is a pipe, which buffers until
            // exit otherwise.
            std::printf("paused\n");
            std::fflush(stdout);
            std::string Line;
            // Any line lets the save go on; an end of input also returns from getline, so a closed
            // standard input lets it go on too.
            std::getline(std::cin, Line);
        }
        return false;
    };
}
int RunLoad(const std::vector<std::string_view>& Arguments)
{
    // Exactly three arguments: the role, the writer and the folder.
    const auto Writer = Arguments.size() == 3 ? SaveWriterOfName(Arguments[1]) : std::nullopt;
    if (!Writer)
    {
        return Usage();
    }
    const auto Start = std::chrono::steady_clock::now();
    const FLoadedSave Loaded = LoadWriterSave(*Writer, Arguments[2]);
    const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Start;
    if (Loaded.State == ELoadState::Whole)
    {
        std::printf("version %u in %.0f ms\n", Loaded.Version, Took.count());
    }
    else
    {
        std::printf("no whole version in %.0f ms\n", Took.count());
    }
    return Loaded.State == ELoadState::Whole ? 0 : 1;
}
} // namespace

bool IsOneSaveRole(const std::vector<std::string_view>& Arguments)
{
    return !Arguments.empty() && (Arguments[0] == "save" || Arguments[0] == "paused" || Arguments[0] == "load");
}

int RunOneSave(const std::vector<std::string_view>& Arguments)
{
    if (Arguments[0] == "load")
    {
        return RunLoad(Arguments);
    }
    const bool bPaused = Arguments[0] == "paused";
    // The role, the writer, the folder and the version, and for "paused" the renames count as
    // well.
    const size_t Fixed = bPaused ? 5 : 4;
    if (Arguments.size() < Fixed)
    {
        return Usage();
    }
    const auto Writer = SaveWriterOfName(Arguments[1]);
    // A number that cannot be read gives 0, which is refused below as a version 0 is.
    const uint32_t Version = NumberOf<uint32_t>(Arguments[3]).value_or(0);
    const uint32_t PauseAt = bPaused ? NumberOf<uint32_t>(Arguments[4]).value_or(0) : 0;
    // The one optional word must come right after the fixed arguments; any other word there, or
    // more arguments, is refused.
    const bool bWithoutFlags = Arguments.size() == Fixed + 1 && Arguments[Fixed] == "no-flags";
    if (!Writer || Version == 0 || (bPaused && PauseAt == 0) || (Arguments.size() != Fixed && !bWithoutFlags))
    {
        return Usage();
    }
    FVersionWriter Saver(*Writer, Arguments[2]);
    const FWriteFaults Faults = SaveFaults(bWithoutFlags, PauseAt);
    const auto Start = std::chrono::steady_clock::now();
    // The time covers only the save, not the setup of writer and failure point.
    const bool bSaved = Saver.Save(Version, Faults);
    const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Start;
    // What the writer printed goes on to this process's own stream, as the
    // game's would.
    std::fputs(Saver.PrintedInLastSave().c_str(), stderr);
    std::printf("%s in %.0f ms\n", bSaved ? "saved" : "failed", Took.count());
    return bSaved ? 0 : 1;
}
} // namespace CrashSaves
