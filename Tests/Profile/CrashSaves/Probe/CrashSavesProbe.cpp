// Kills the game's save writers at random instants and loads what each kill
// leaves with the game's own loaders, as a machine that loses power or a
// game that is killed mid-save would leave it.
//
//   CrashSavesProbe [--rounds N] [--folder DIR] [--seed S] [WRITER...]
//
// For each writer (all five when none is named: settings, scores,
// default-session, numbered-slots, coop-copy), N rounds on one folder that
// lives across the rounds, as a player's game folder does: each round starts
// this program again as a child that saves versions k, k+1, ... in a loop,
// waits for its first write, kills it with SIGKILL after a random delay that
// spans a few of its saves, and judges the folder. A last child then saves
// once to the end, after which nothing may be left over. Prints a table and
// exits 1 on any mixed, lost or torn outcome, a failed save, leftovers past
// what the writers' steps can leave (LeftoverBound.h), or leftovers after
// the last save; each with a note of what was found, the round and, for a
// failed save, what the writer printed and its last steps.
//
//   CrashSavesProbe concurrent [--rounds N] [--folder DIR] [--seed S]
//                              [--savers K] [--kills] [--no-flags] [WRITER...]
// measures saves of one slot from several games at once instead: for each
// writer (default-session, numbered-slots and coop-copy when none is named),
// N rounds on one folder, each with K savers (3 by default) released at the
// same moment and then one save alone, after a first save that made the slot
// and the player's own files put into it. With --kills one saver of some
// rounds is killed at a random instant; with --no-flags the savers go the
// ways of a file system without the rename flags. Prints a table and exits
// 1 on any failed save, lost player's file, save that does not load whole,
// lost save, or leftover after the last save (ConcurrentDriver.h).
//
// The child's role (run by the driver only):
//   CrashSavesProbe child WRITER FOLDER START [once]
// It reports on descriptor 3 before its first write and after every save.
// The roles of one save, for tests, are described in OneSave.h, the savers of
// the concurrent round in SaverGroup.h.

#include "Profile/CrashSaves/Probe/OneSave.h"
#include "Profile/CrashSaves/Probe/ProbeChild.h"
#include "Profile/CrashSaves/Probe/ProbeOptions.h"
#include "Profile/CrashSaves/Probe/RoundDriver.h"
#include "Profile/CrashSaves/Probe/RunTable.h"
#include "Profile/CrashSaves/Probe/SaverGroup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

using namespace CrashSaves;

namespace
{
// The folder the writers' folders go into; empty when it cannot be made.
std::filesystem::path MakeScratch(const FOptions& Options)
{
    std::error_code Error;
    const std::filesystem::path Scratch = std::filesystem::absolute(
        Options.Folder.empty() ? std::filesystem::current_path() / "crash-saves" : Options.Folder, Error);
    std::filesystem::create_directories(Scratch, Error);
    if (Error)
    {
        std::fprintf(stderr, "cannot make the folder %s\n", Scratch.c_str());
        return {};
    }
    return Scratch;
}

// The scratch folder stays for a look at what a failing writer left.
int Finish(const std::filesystem::path& Scratch, bool bPassed)
{
    std::error_code Error;
    if (bPassed)
    {
        std::filesystem::remove_all(Scratch, Error);
    }
    return bPassed ? 0 : 1;
}

int RunDriver(const FOptions& Options)
{
    const std::filesystem::path Scratch = MakeScratch(Options);
    if (Scratch.empty())
    {
        return 2;
    }
    std::printf("crash saves: %zu rounds per writer in %s, seed %llu\n", Options.Rounds, Scratch.c_str(),
                static_cast<unsigned long long>(Options.Seed));
    std::fflush(stdout);
    std::mt19937_64 Random(Options.Seed);
    std::vector<FWriterRun> Runs;
    for (const ESaveWriter Writer : Options.Writers)
    {
        Runs.push_back(DriveWriter(Writer, Scratch / SaveWriterName(Writer), Random, Options.Rounds));
    }
    PrintTable(Runs);
    return Finish(Scratch, std::ranges::all_of(Runs, &FWriterRun::Passed));
}

int RunConcurrentDriver(const FOptions& Options)
{
    const std::filesystem::path Scratch = MakeScratch(Options);
    if (Scratch.empty())
    {
        return 2;
    }
    std::printf("concurrent saves: %zu rounds of %zu savers at once and one alone per writer%s%s in %s, seed %llu\n",
                Options.Rounds, Options.Savers, Options.bKills ? ", some killed" : "",
                Options.bWithoutFlags ? ", without the rename flags" : "", Scratch.c_str(),
                static_cast<unsigned long long>(Options.Seed));
    std::fflush(stdout);
    std::mt19937_64 Random(Options.Seed);
    const FConcurrentPlan Plan{Options.Rounds, Options.Savers, Options.bKills, Options.bWithoutFlags};
    std::vector<FConcurrentRun> Runs;
    for (const ESaveWriter Writer : Options.Writers)
    {
        Runs.push_back(DriveConcurrentWriter(Writer, Scratch / SaveWriterName(Writer), Random, Plan));
    }
    PrintConcurrentTable(Runs);
    return Finish(Scratch, std::ranges::all_of(Runs, &FConcurrentRun::Passed));
}
} // namespace

int main(int ArgumentCount, char** ArgumentValues)
{
    const std::vector<std::string_view> Arguments(ArgumentValues + 1, ArgumentValues + ArgumentCount);
    if (IsOneSaveRole(Arguments))
    {
        return RunOneSave(Arguments);
    }
    if (IsTogetherRole(Arguments))
    {
        return RunTogether(Arguments);
    }
    if (!Arguments.empty() && Arguments[0] == "child")
    {
        const auto Writer = Arguments.size() >= 4 ? SaveWriterOfName(Arguments[1]) : std::nullopt;
        const auto Start = Arguments.size() >= 4 ? NumberOf<uint32_t>(Arguments[3]) : std::nullopt;
        if (!Writer || !Start || *Start == 0)
        {
            return Usage();
        }
        return RunChild(*Writer, Arguments[2], *Start, Arguments.size() >= 5 && Arguments[4] == "once");
    }
    const auto Options = ReadOptions(Arguments);
    if (!Options)
    {
        return Usage();
    }
    return Options->bConcurrent ? RunConcurrentDriver(*Options) : RunDriver(*Options);
}
