/*
 * Drives one writer through rounds of concurrent saves in a fresh folder, reached through one or
 * more mirror paths, and tallies what goes wrong into an FConcurrentRun. Drive empties the folder,
 * checks that every path shows it, and makes a first save alone. Each round then runs a group of
 * staggered savers (maybe one killed, maybe after an ended game's lock or hold-ups), followed by
 * one save alone. After each group the folder is copied, the savers' ends are noted and the judge
 * looks at every save so far; the copy is kept when the group is the first to show a kind of
 * fault. Timings of past groups set the stagger and kill windows of later rounds.
 */
#include "Profile/CrashSaves/Probe/ConcurrentDriver.h"

#include "Profile/CrashSaves/CarriedFiles.h"
#include "Profile/CrashSaves/ConcurrentJudge.h"
#include "Profile/CrashSaves/Probe/EndedLock.h"
#include "Profile/CrashSaves/Probe/ProbeChild.h"
#include "Profile/CrashSaves/Probe/SaveFolder.h"
#include "Profile/CrashSaves/Probe/SaverGroup.h"
#include "Profile/CrashSaves/SaveLeftovers.h"
#include "Support/TempFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string_view>
#include <system_error>

namespace CrashSaves
{
namespace
{
// The longest that a saver holds up at its first test of the lock.
constexpr uint64_t LongestHoldUpNs = 30'000'000;

// Carries state across groups: Saves holds every save so far for the judge, NextVersion keeps
// versions rising and unique, and the timing sums feed later rounds.
class FConcurrentDriver
{
public:
    // Folder is the first of Paths, so Paths must not be empty; this relies on Paths being
    // declared before Folder.
    FConcurrentDriver(ESaveWriter Writer, std::vector<std::filesystem::path> InPaths, std::mt19937_64& InRandom,
                      const FConcurrentPlan& InPlan)
        : Paths(std::move(InPaths)), Folder(Paths.front()), Random(InRandom), Plan(InPlan), Judge(Writer, Folder)
    {
        Run.Writer = Writer;
    }

    FConcurrentRun Drive()
    {
        const uint64_t Began = NowNs();
        std::error_code Error;
        // Removal and creation errors are ignored here; a folder that does not appear is caught by
        // ShowsTheFolderEverywhere, which also checks Folder itself.
        Fixture::WaitForFuseHiddenNames(Folder);
        std::filesystem::remove_all(Folder, Error);
        std::filesystem::create_directories(Folder, Error);
        if (ShowsTheFolderEverywhere() && MakeSlot())
        {
            // The body is empty: a round returning false, always through Stop, ends the rounds
            // early.
            for (size_t Round = 1; Round <= Plan.Rounds && RunRound(Round); ++Round)
            {
            }
        }
        // A stopped run skips the leftover count.
        if (Run.Count(EConcurrentFault::Stopped) == 0)
        {
            CountLeftovers();
        }
        Run.Seconds = static_cast<double>(NowNs() - Began) / 1e9;
        return Run;
    }

private:
    // A sibling of the folder, not inside it, so copying the folder never copies into itself.
    std::filesystem::path LastGroupCopyPath() const { return Folder.string() + "-last-group"; }

    // A mirror that does not show the folder just made names another one.
    bool ShowsTheFolderEverywhere()
    {
        std::error_code Error;
        for (const std::filesystem::path& Path : Paths)
        {
            if (!std::filesystem::is_directory(Path, Error))
            {
                return Stop(fmt::format("{} does not show the folder {} just made", Path.string(), Folder.string()));
            }
        }
        return true;
    }

    FSaverGroupPlan GroupOf(size_t Savers) const
    {
        FSaverGroupPlan Group{Run.Writer, Paths, std::vector<uint32_t>(Savers), {}, Plan.bWithoutFlags};
        // Versions run up from NextVersion: with NextVersion 5 and 3 savers the group saves 5, 6
        // and 7, and RunGroup then moves NextVersion to 8.
        std::iota(Group.Versions.begin(), Group.Versions.end(), NextVersion);
        Group.Marker = Plan.Marker;
        Group.bOwnPidNamespaces = Plan.bOwnPidNamespaces;
        return Group;
    }

    // The first save, alone, then the player's own files in the slot.
    bool MakeSlot()
    {
        if (!RunGroup(GroupOf(1), "the first save"))
        {
            return false;
        }
        // Saves.back() is the entry that RunGroup just added for this one saver.
        if (Saves.back().End != ESaverEnd::Saved)
        {
            return Stop("the first save, alone in a fresh folder, failed");
        }
        if (HasCarriedFiles(Run.Writer))
        {
            if (!PlaceCarriedFiles(SlotFolderOf(Run.Writer, Folder)))
            {
                return Stop("the player's own files could not be put into the slot");
            }
            Judge.ExpectCarriedFiles();
        }
        return true;
    }

    bool RunRound(size_t Round)
    {
        FSaverGroupPlan Group = GroupOf(Plan.Savers);
        // On the first round LoneSaveNs is the time of the first save alone; later it is the mean
        // of all lone saves so far.
        std::uniform_int_distribution<uint64_t> Stagger(0, LoneSaveNs());
        for (size_t Saver = 0; Saver < Plan.Savers; ++Saver)
        {
            Group.StartDelaysNs.push_back(Stagger(Random));
        }
        // With kills planned, about half the rounds get a victim and a kill delay within
        // KillSpanNs.
        if (Plan.bKills && std::bernoulli_distribution(0.5)(Random))
        {
            Group.Victim = std::uniform_int_distribution<size_t>(0, Plan.Savers - 1)(Random);
            Group.KillDelayNs = std::uniform_int_distribution<uint64_t>(0, KillSpanNs())(Random);
        }
        // Two independent coin flips: one plants an ended game's lock before the group, the other
        // gives every saver a hold-up of up to 30 ms.
        const bool bStale = Plan.bStaleLocks && std::bernoulli_distribution(0.5)(Random);
        if (Plan.bStaleLocks && std::bernoulli_distribution(0.5)(Random))
        {
            std::uniform_int_distribution<uint64_t> HoldUp(0, LongestHoldUpNs);
            for (size_t Saver = 0; Saver < Plan.Savers; ++Saver)
            {
                Group.HoldUpsNs.push_back(HoldUp(Random));
            }
        }
        if (bStale && !PlaceEndedLock(FolderOfTheSave(Run.Writer, Folder)))
        {
            return Stop(fmt::format("round {}: no ended game's lock file could be put at the lock's name (beside the "
                                    "slot: {})",
                                    Round, NamesIn(FolderOfTheSave(Run.Writer, Folder), ShownNames)));
        }
        Run.StaleRounds += bStale ? 1 : 0;
        if (!RunGroup(Group, fmt::format("round {}{}", Round, bStale ? " (after a stale lock)" : "")))
        {
            return false;
        }
        ++Run.Rounds;
        // The save alone after each group adds to the lone timings and lets the judge see the slot
        // after a quiet save.
        return RunGroup(GroupOf(1), fmt::format("round {}, the save alone", Round));
    }

    // The kills fall anywhere within the longest save of a group, as far as
    // the groups so far tell.
    uint64_t KillSpanNs() const { return GroupsTimed == 0 ? LoneSaveNs() * Plan.Savers : LongestSavesNs / GroupsTimed; }

    // The savers of a group start within a lone save's time of each other,
    // so that each may meet the others at any of its steps.
    uint64_t LoneSaveNs() const { return LoneSavesNs / std::max<uint64_t>(LoneSaves, 1); }

    bool Stop(std::string Why)
    {
        // Always returns false, so callers can return it directly.
        Run.Note(EConcurrentFault::Stopped, std::move(Why));
        return false;
    }

    bool RunGroup(const FSaverGroupPlan& Group, std::string_view When)
    {
        const std::vector<FSaverEnd> Ends = RunSaverGroup(Group);
        ++GroupNumber;
        // NextVersion moves by the number of ends, one per saver that was given a version.
        NextVersion += static_cast<uint32_t>(Ends.size());
        uint64_t LongestNs = 0;
        for (const FSaverEnd& End : Ends)
        {
            ++Run.Saves;
            Saves.push_back({End.Version, GroupNumber, End.End});
            // A broken saver stops the run before timing or judging; its entry is already in
            // Saves.
            if (End.End == ESaverEnd::Broken)
            {
                return Stop(fmt::format("{}: {}", When, End.Detail.empty() ? "a saver broke off" : End.Detail));
            }
            // A killed saver's time counts as 0, so a cut-short save never sets the group's
            // longest.
            LongestNs = std::max(LongestNs, End.End == ESaverEnd::Killed ? 0 : End.TookNs);
        }
        // A single saver adds to the lone mean, a group to the kill span: lone saves of 10 ms and
        // 14 ms give LoneSaveNs 12 ms.
        if (Ends.size() == 1)
        {
            LoneSavesNs += LongestNs;
            ++LoneSaves;
        }
        else
        {
            LongestSavesNs += LongestNs;
            ++GroupsTimed;
        }
        // Taken before noting and judging, so KeepCopyOfFirstFaults can tell which kinds this
        // group raised from zero.
        const auto FaultsBefore = Run.Faults;
        // Copied before the judge's loads can change the folder.
        CopyFolder(LastGroupCopyPath());
        TakeEnds(Ends, When);
        JudgeGroup(When);
        KeepCopyOfFirstFaults(FaultsBefore);
        return true;
    }

    // The copy of the folder that the group left, kept for each kind of
    // fault it was the first to show.
    void KeepCopyOfFirstFaults(const std::array<size_t, ConcurrentFaultKinds>& FaultsBefore)
    {
        std::error_code Error;
        for (size_t Kind = 0; Kind < ConcurrentFaultKinds; ++Kind)
        {
            // Only the group that raises a kind from zero keeps a copy, e.g. the first Lost
            // finding keeps the folder as "<folder>-first-lost".
            if (FaultsBefore[Kind] == 0 && Run.Faults[Kind] != 0)
            {
                const std::filesystem::path Copy =
                    fmt::format("{}-first-{}", Folder.string(), ConcurrentFaultName(EConcurrentFault(Kind)));
                std::filesystem::remove_all(Copy, Error);
                std::filesystem::copy(LastGroupCopyPath(), Copy, std::filesystem::copy_options::recursive, Error);
                Run.FirstFaultCopies.push_back({EConcurrentFault(Kind), Copy});
            }
        }
        // The last group's copy is removed whether or not any copy was kept.
        std::filesystem::remove_all(LastGroupCopyPath(), Error);
    }

    void TakeEnds(const std::vector<FSaverEnd>& Ends, std::string_view When)
    {
        for (size_t Index = 0; Index < Ends.size(); ++Index)
        {
            const FSaverEnd& End = Ends[Index];
            if (!End.MetAnotherHolder.empty())
            {
                // The path is picked from Paths by the saver's index, taken in turn over the
                // paths.
                Run.Note(EConcurrentFault::TwoHolders,
                         fmt::format("{}: the saver of version {}, through {}, found the lock held by another {}, "
                                     "while versions {} to {} saved",
                                     When, End.Version, Paths[Index % Paths.size()].string(), End.MetAnotherHolder,
                                     Ends.front().Version, Ends.back().Version));
            }
            Run.Killed += End.End == ESaverEnd::Killed ? 1 : 0;
            if (End.End == ESaverEnd::Failed)
            {
                Run.Note(EConcurrentFault::FailedSave,
                         fmt::format("{}: the save of version {} reported failure ({}); beside the slot then: {}", When,
                                     End.Version, End.Detail.empty() ? "it told nothing" : End.Detail,
                                     NamesIn(FolderOfTheSave(Run.Writer, Folder), ShownNames)));
            }
        }
    }

    // Counts each kind of finding once per load, with all its details; puts
    // the player's files back where a save dropped them, so that each loss
    // is counted once.
    void JudgeGroup(std::string_view When)
    {
        // The order must match EFindingKind's values, since a finding's kind is used as the index
        // into Details.
        constexpr EConcurrentFault FaultOfFinding[] = {EConcurrentFault::Broken, EConcurrentFault::Lost,
                                                       EConcurrentFault::CarriedLost};
        std::string Details[std::size(FaultOfFinding)];
        for (const FFinding& Finding : Judge.JudgeGroup(Saves))
        {
            std::string& Detail = Details[static_cast<size_t>(Finding.Kind)];
            Detail += (Detail.empty() ? "" : "; ") + Finding.Detail;
        }
        // One note per kind per group, so Faults counts groups with such findings, not single
        // findings.
        for (size_t Kind = 0; Kind < std::size(FaultOfFinding); ++Kind)
        {
            if (!Details[Kind].empty())
            {
                const EConcurrentFault Fault = FaultOfFinding[Kind];
                Run.Note(Fault, fmt::format("{}: {}: {}", When, ConcurrentFaultName(Fault), Details[Kind]));
            }
        }
        const std::filesystem::path Slot = SlotFolderOf(Run.Writer, Folder);
        std::error_code Error;
        // The files are put back only when the slot folder exists, so each carried loss is counted
        // by the group that caused it.
        if (!Details[static_cast<size_t>(EFindingKind::CarriedLost)].empty() &&
            std::filesystem::is_directory(Slot, Error))
        {
            PlaceCarriedFiles(Slot);
        }
    }

    // A copy of the folder as the group left it, before the game's loaders
    // put back what it finds stepped aside.
    void CopyFolder(const std::filesystem::path& Copy) const
    {
        std::error_code Error;
        std::filesystem::remove_all(Copy, Error);
        // Waits for hidden FUSE names to clear, so they are not copied as if they were the game's
        // files.
        Fixture::WaitForFuseHiddenNames(Folder);
        std::filesystem::copy(Folder, Copy,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                              Error);
    }

    void CountLeftovers()
    {
        for (const std::filesystem::path& Leftover : LeftoversIn(Run.Writer, Folder))
        {
            // Every leftover is noted, each as a path relative to the folder.
            Run.Note(EConcurrentFault::LeftOver,
                     fmt::format("left after the last save: {}", Leftover.lexically_relative(Folder).string()));
        }
    }

    std::vector<std::filesystem::path> Paths;
    std::filesystem::path Folder;
    // Random and Plan are held by reference and must outlive the driver; the caller's generator
    // advances with each round.
    std::mt19937_64& Random;
    const FConcurrentPlan& Plan;
    FConcurrentJudge Judge;
    FConcurrentRun Run;
    std::vector<FGroupedSave> Saves;
    size_t GroupNumber = 0;
    // Versions start at 1, the version of the first save.
    uint32_t NextVersion = 1;
    uint64_t LoneSavesNs = 0;
    uint64_t LoneSaves = 0;
    uint64_t LongestSavesNs = 0;
    uint64_t GroupsTimed = 0;
};
} // namespace

std::string_view ConcurrentFaultName(EConcurrentFault Fault)
{
    // The order must follow EConcurrentFault's values, since the fault indexes this array.
    constexpr std::string_view Names[] = {"failed-save", "two-holders", "carried-lost", "broken",
                                          "lost",        "left-over",   "stopped"};
    return Names[static_cast<size_t>(Fault)];
}

bool FConcurrentRun::Passed() const
{
    // Passes only when every kind, Stopped included, counted zero faults.
    return std::ranges::all_of(Faults, [](size_t Count) { return Count == 0; });
}

void FConcurrentRun::Note(EConcurrentFault Fault, std::string Text)
{
    // Every fault is counted, but only the first ShownFaultsOfAKind texts of a kind are kept; the
    // count still rises past that, so Passed still sees it.
    if (++Faults[static_cast<size_t>(Fault)] <= ShownFaultsOfAKind)
    {
        Failures.push_back(std::move(Text));
    }
}

FConcurrentRun DriveConcurrentWriter(ESaveWriter Writer, std::vector<std::filesystem::path> Paths,
                                     std::mt19937_64& Random, const FConcurrentPlan& Plan)
{
    // A fresh driver per call, so no counts or timings carry from one run to the next.
    FConcurrentDriver Driver(Writer, std::move(Paths), Random, Plan);
    return Driver.Drive();
}
} // namespace CrashSaves
