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
//                              [--savers K] [--kills] [--no-flags]
//                              [--mirror DIR]... [--own-pid-namespaces]
//                              [--stale-locks] [WRITER...]
// measures saves of one slot from several games at once instead: for each
// writer (default-session, numbered-slots and coop-copy when none is named),
// N rounds on one folder, each with K savers (3 by default) released at the
// same moment and then one save alone, after a first save that made the slot
// and the player's own files put into it. With --kills one saver of some
// rounds is killed at a random instant; with --no-flags the savers go the
// ways of a file system without the rename flags. Each --mirror names the
// folder of --folder through another mount of it: saver i saves through the
// i-th of the folder and its mirrors (modulo their count), as games on
// other machines sharing the folder do; the loads go through --folder. With
// --own-pid-namespaces each saver runs in a pid namespace of its own, and
// the probe ends with 77 (skipped) where the machine cannot make one. With
// --stale-locks half the rounds start with an ended game's stale lock file
// at the lock's name, and in half the savers hold up for up to 30 ms at
// their first test of the lock. Every saver marks the time it holds the
// lock on a file beside this program (LockWatch.h). Prints a table and
// exits 1 on any failed save, two holders of the lock at once, lost
// player's file, save that does not load whole, lost save, or leftover
// after the last save (ConcurrentDriver.h).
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

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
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

// The savers' marker of the lock's holder (LockWatch.h): a new file beside
// this program, on the local disk whatever mounts the folders are on; empty
// where none could be made.
std::filesystem::path MakeMarker()
{
    std::error_code Error;
    const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Error);
    std::string Path = (Self.parent_path() / "holders-marker.XXXXXX").string();
    const int File = Error ? -1 : ::mkstemp(Path.data());
    if (File < 0)
    {
        return {};
    }
    ::close(File);
    return Path;
}

// "" or " through 2 more mounts"
std::string MountsText(const FOptions& Options)
{
    const size_t More = Options.Mirrors.size();
    return More == 0 ? "" : fmt::format(" through {} more mount{}", More, More == 1 ? "" : "s");
}

int RunConcurrentDriver(const FOptions& Options)
{
    if (Options.bOwnPidNamespaces)
    {
        if (const std::string Why = WhyNoPidNamespace(); !Why.empty())
        {
            std::printf("concurrent saves SKIPPED: no pid namespace of its own for a saver here: %s\n", Why.c_str());
            return 77;
        }
    }
    const std::filesystem::path Scratch = MakeScratch(Options);
    if (Scratch.empty())
    {
        return 2;
    }
    FConcurrentPlan Plan{Options.Rounds, Options.Savers, Options.bKills, Options.bWithoutFlags};
    Plan.bOwnPidNamespaces = Options.bOwnPidNamespaces;
    Plan.bStaleLocks = Options.bStaleLocks;
    Plan.Marker = MakeMarker();
    if (Plan.Marker.empty())
    {
        std::fprintf(stderr, "cannot make the marker of the lock's holders beside this program\n");
        return 2;
    }
    std::printf("concurrent saves: %zu rounds of %zu savers at once and one alone per writer%s%s%s%s%s in %s, "
                "seed %llu\n",
                Options.Rounds, Options.Savers, MountsText(Options).c_str(),
                Options.bOwnPidNamespaces ? ", each in a pid namespace of its own" : "",
                Options.bStaleLocks ? ", some after a stale lock" : "", Options.bKills ? ", some killed" : "",
                Options.bWithoutFlags ? ", without the rename flags" : "", Scratch.c_str(),
                static_cast<unsigned long long>(Options.Seed));
    std::fflush(stdout);
    std::mt19937_64 Random(Options.Seed);
    std::vector<FConcurrentRun> Runs;
    for (const ESaveWriter Writer : Options.Writers)
    {
        std::vector<std::filesystem::path> Paths = {Scratch / SaveWriterName(Writer)};
        for (const std::filesystem::path& Mirror : Options.Mirrors)
        {
            Paths.push_back(std::filesystem::absolute(Mirror) / SaveWriterName(Writer));
        }
        Runs.push_back(DriveConcurrentWriter(Writer, std::move(Paths), Random, Plan));
    }
    std::error_code Error;
    std::filesystem::remove(Plan.Marker, Error);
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
