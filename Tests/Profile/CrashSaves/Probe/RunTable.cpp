/*
 * Prints the probe's results as fixed-width tables: for the kill rounds one row per writer run
 * with its outcome counts, then every kept note in run order, then a legend whose numbers come
 * from LeftoverBoundOf; for the concurrent rounds one row per run with its fault counts, its notes
 * and the folder copies kept for the first group that found each fault kind.
 */
#include "Profile/CrashSaves/Probe/RunTable.h"

#include "Profile/CrashSaves/LeftoverBound.h"

#include <fmt/format.h>

#include <cstdio>
#include <iterator>
#include <string>

namespace CrashSaves
{
void PrintTable(const std::vector<FWriterRun>& Runs)
{
    // The header's widths match the row format below, column for column.
    std::printf("%-16s %6s %6s %6s %6s %6s %6s %6s %10s %11s %8s\n", "writer", "rounds", "old", "new", "mixed", "lost",
                "torn", "failed", "left(max)", "left(final)", "save(ms)");
    for (const FWriterRun& Run : Runs)
    {
        const auto Count = [&](ESaveOutcome Outcome) { return Run.Outcomes[static_cast<size_t>(Outcome)]; };
        // The writer's name is copied into a std::string so that %s gets a terminated string.
        std::printf("%-16s %6zu %6zu %6zu %6zu %6zu %6zu %6zu %10zu %11zu %8.2f  %s\n",
                    std::string(SaveWriterName(Run.Writer)).c_str(), Run.Rounds, Count(ESaveOutcome::Old),
                    Count(ESaveOutcome::New), Count(ESaveOutcome::Mixed), Count(ESaveOutcome::Lost),
                    Count(ESaveOutcome::Torn), Run.Count(EWriterFault::FailedSave), Run.MaxLeftovers,
                    Run.FinalLeftovers, Run.SaveMs, Run.Passed() ? "ok" : "FAILED");
    }
    // Notes come after every row, grouped by writer in the order of the runs.
    for (const FWriterRun& Run : Runs)
    {
        for (const std::string& Failure : Run.Failures)
        {
            std::printf("  %s: %s\n", std::string(SaveWriterName(Run.Writer)).c_str(), Failure.c_str());
        }
    }
    std::string SaveNames;
    for (const FWriterRun& Run : Runs)
    {
        // Builds "writer names, writer names" with a comma only between entries.
        fmt::format_to(std::back_inserter(SaveNames), "{}{} {}", SaveNames.empty() ? "" : ", ",
                       SaveWriterName(Run.Writer), LeftoverBoundOf(Run.Writer, 0).SaveNames);
    }
    // The legend's two counts are read from the settings writer's bound with no kills.
    const FLeftoverBound Bound = LeftoverBoundOf(ESaveWriter::Settings, 0);
    std::printf("(left: entries outside the saves' layout. After a kill at most the lock's %zu shared names, what "
                "one save makes at once (%s) and %zu names for each kill since the last save that returned; none "
                "after the last save)\n",
                Bound.SharedLockNames, SaveNames.c_str(), Bound.NamesPerKill);
}

void PrintConcurrentTable(const std::vector<FConcurrentRun>& Runs)
{
    std::printf("%-16s %6s %6s %6s %6s %6s %8s %8s %10s %6s %11s %8s\n", "writer", "rounds", "stale", "saves", "failed",
                "killed", "2-held", "carried", "mixed/torn", "lost", "left(final)", "time(s)");
    for (const FConcurrentRun& Run : Runs)
    {
        const auto Count = [&](EConcurrentFault Fault) { return Run.Count(Fault); };
        // A run that passed shows ok, one with a Stopped fault STOPPED, and any other FAILED.
        const bool bStopped = Count(EConcurrentFault::Stopped) != 0;
        // The mixed/torn column shows the Broken fault count, and left(final) the LeftOver count.
        std::printf("%-16s %6zu %6zu %6zu %6zu %6zu %8zu %8zu %10zu %6zu %11zu %8.1f  %s\n",
                    std::string(SaveWriterName(Run.Writer)).c_str(), Run.Rounds, Run.StaleRounds, Run.Saves,
                    Count(EConcurrentFault::FailedSave), Run.Killed, Count(EConcurrentFault::TwoHolders),
                    Count(EConcurrentFault::CarriedLost), Count(EConcurrentFault::Broken),
                    Count(EConcurrentFault::Lost), Count(EConcurrentFault::LeftOver), Run.Seconds,
                    Run.Passed() ? "ok"
                    : bStopped   ? "STOPPED"
                                 : "FAILED");
    }
    for (const FConcurrentRun& Run : Runs)
    {
        const std::string Name(SaveWriterName(Run.Writer));
        for (const std::string& Failure : Run.Failures)
        {
            std::printf("  %s: %s\n", Name.c_str(), Failure.c_str());
        }
        // After a writer's notes come the paths of the folder copies kept for the first group that
        // found each fault kind.
        for (const auto& Copy : Run.FirstFaultCopies)
        {
            std::printf("  %s: the folder as the group that first found %s left it: %s\n", Name.c_str(),
                        std::string(ConcurrentFaultName(Copy.Fault)).c_str(), Copy.Folder.c_str());
        }
    }
    std::printf("(stale: rounds that began with an ended game's stale lock file; 2-held: savers that found the lock "
                "held by another while they worked; carried, mixed/torn, lost: loads after a group of saves that "
                "found the player's own files gone, a save not whole, or nothing, an older version or a page without "
                "a saved slot; left: entries outside the saves' layout after the last save)\n");
}
} // namespace CrashSaves
