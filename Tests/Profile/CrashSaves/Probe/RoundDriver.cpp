/*
 * Drives one writer's kill rounds on one folder that lives across them. FDriver first times the
 * writer in a sibling folder; then each round starts a child at NextVersion, kills it after a
 * delay drawn from the measured span, folds its reports into History, judges the folder and counts
 * what is left outside the layout. A last child saves once to the end and must leave the folder
 * whole and clean. Every fault goes through FWriterRun::Note, and DriveWriter turns an exception
 * into a Broken fault while keeping the counts gathered so far.
 */
#include "Profile/CrashSaves/Probe/RoundDriver.h"

#include "Profile/CrashSaves/LeftoverBound.h"
#include "Profile/CrashSaves/Probe/ProbeChild.h"
#include "Profile/CrashSaves/Probe/SaveFolder.h"
#include "Profile/CrashSaves/Probe/WriterTiming.h"
#include "Profile/CrashSaves/SaveLeftovers.h"
#include "Support/TempFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <sys/wait.h>

namespace CrashSaves
{
namespace
{
// A killed child shows its signal number, an exited one its exit code, and any other status is
// shown raw.
std::string StatusText(int Status)
{
    if (WIFSIGNALED(Status))
    {
        return fmt::format("signal {}", WTERMSIG(Status));
    }
    return fmt::format("exit status {}", WIFEXITED(Status) ? WEXITSTATUS(Status) : Status);
}

class FDriver
{
public:
    FDriver(ESaveWriter InWriter, std::filesystem::path InFolder, std::mt19937_64& InRandom)
        : Folder(std::move(InFolder)), Random(InRandom)
    {
        Run.Writer = InWriter;
    }

    void Drive(size_t Rounds)
    {
        // Timed in a folder beside Folder, so that Folder is removed and made anew before the
        // first round.
        const auto Timing = TimeWriter(Run.Writer, Folder.string() + "-timing");
        if (!Timing)
        {
            return Stop(fmt::format("the writer did not save a few times in a row: {}", Timing.error()));
        }
        // Nanoseconds to milliseconds: a mean of 12500000 ns shows as 12.5.
        Run.SaveMs = Timing->MeanSaveNs / 1e6;
        Fixture::RemoveFolder(Folder);
        std::filesystem::create_directories(Folder);
        // Each round's delay is uniform over 0 to the measured span, in nanoseconds.
        std::uniform_int_distribution<uint64_t> Delay(0, Timing->SpanNs);
        for (size_t Round = 1; Round <= Rounds; ++Round)
        {
            // A round that stops the run also skips the last whole save.
            if (!KillOneRound(Round, Delay(Random)))
            {
                return;
            }
        }
        FinishWithOneWholeSave();
    }

    // Ends the run with why it could not go on.
    void Stop(std::string Why) { Run.Note(EWriterFault::Broken, std::move(Why)); }

    const FWriterRun& Result() const { return Run; }

private:
    // The reports of a child update what is known to be saved; the version
    // after the last one that returned was under way.
    void TakeReports(const std::vector<FReceived>& Reports, uint32_t Start, std::string_view When)
    {
        // With no Saved report, the child was still on its first version, Start. With Start 5,
        // Saved(5, ok) and Saved(6, ok) give Complete {5, 6} and Attempted 7; a failed 7 would
        // leave Attempted at 7 and add a note.
        History.Attempted = Start;
        for (const FReceived& Received : Reports)
        {
            const FReport& Report = Received.Report;
            // Starting and TwoHolders reports say nothing about what was saved.
            if (Report.Kind != EReportKind::Saved)
            {
                continue;
            }
            History.Attempted = Report.Version;
            if (Report.bSaved == 0)
            {
                Run.Note(EWriterFault::FailedSave,
                         fmt::format("{}: the save of version {} failed {}; the folder of the save held afterwards: {}",
                                     When, Report.Version, Received.Detail,
                                     NamesIn(FolderOfTheSave(Run.Writer, Folder), ShownNames)));
                continue;
            }
            History.Complete.push_back(Report.Version);
            History.Attempted = Report.Version + 1;
        }
    }

    // Loads the folder and counts the outcome; the next child starts past
    // every version seen so far.
    void Judge(std::string_view When)
    {
        const FSaveVerdict Verdict = JudgeSaves(Run.Writer, Folder, History);
        ++Run.Outcomes[static_cast<size_t>(Verdict.Outcome)];
        if (Verdict.bAttemptedLoads)
        {
            // When the verdict says the attempted version loads, it joins the complete versions,
            // so later judgments expect at least it.
            History.Complete.push_back(History.Attempted);
        }
        switch (Verdict.Outcome)
        {
        case ESaveOutcome::Old:
        case ESaveOutcome::New:
            break;
        case ESaveOutcome::Mixed:
            Run.Note(EWriterFault::Mixed, fmt::format("{}: mixed: {}", When, Verdict.Detail));
            break;
        case ESaveOutcome::Lost:
            Run.Note(EWriterFault::Lost, fmt::format("{}: lost: {}", When, Verdict.Detail));
            break;
        case ESaveOutcome::Torn:
            Run.Note(EWriterFault::Torn, fmt::format("{}: torn: {}", When, Verdict.Detail));
            break;
        }
        // NextVersion only grows and goes past both what was attempted and what the folder showed:
        // attempted 7 and highest seen 8 give 9, so no child writes a version again.
        NextVersion = std::max({NextVersion, History.Attempted + 1, Verdict.HighestSeen + 1});
    }

    void CountLeftovers(std::string_view When)
    {
        const auto Leftovers = LeftoversIn(Run.Writer, Folder);
        Run.MaxLeftovers = std::max(Run.MaxLeftovers, Leftovers.size());
        // The bound grows with every kill since the last save that returned.
        const FLeftoverBound Bound = LeftoverBoundOf(Run.Writer, KillsSinceSave);
        if (Leftovers.size() > Bound.Total())
        {
            Run.Note(EWriterFault::OverBound,
                     fmt::format("{}: {} entries outside the saves' layout, over the bound of {}: {}", When,
                                 Leftovers.size(), Bound.Text(), RelativeNames(Leftovers, Folder)));
        }
    }

    // "round 4, killed 12.5 ms into the save of version 9": where the kill
    // fell, which tells the steps it cut.
    std::string KillText(size_t Round, uint64_t IntoSaveNs) const
    {
        return fmt::format("round {}, killed {:.1f} ms into the save of version {}", Round,
                           static_cast<double>(IntoSaveNs) / 1e6, History.Attempted);
    }

    // A save that returned swept what every kill before it left.
    void CountKill(const std::vector<FReceived>& Reports)
    {
        const bool bReturned =
            std::ranges::any_of(Reports, [](const FReceived& Received)
                                { return Received.Report.Kind == EReportKind::Saved && Received.Report.bSaved != 0; });
        // A returned save resets the count to 1, this kill only; three kills in a row with no
        // returned save give 3.
        KillsSinceSave = bReturned ? 1 : KillsSinceSave + 1;
    }

    bool KillOneRound(size_t Round, uint64_t DelayNs)
    {
        const uint32_t Start = NextVersion;
        auto Child = StartChild(Run.Writer, Folder, Start, false);
        FReport First;
        // The child must start and its first report must be Starting within ChildPatienceMs;
        // otherwise it is killed and the run stops.
        if (!Child || ReadReport(Child->Reports, ChildPatienceMs, First) != ERead::Report ||
            First.Kind != EReportKind::Starting)
        {
            if (Child)
            {
                EndChild(*Child, true);
            }
            Stop(fmt::format("round {}: the writer did not start", Round));
            return false;
        }
        // The delay counts from the child's own Starting time on the shared clock, not from when
        // the driver read the report.
        SleepUntil(First.TimeNs + DelayNs);
        const uint64_t KilledNs = NowNs();
        const FEnded Ended = EndChild(*Child, true);
        // Only a failed save ends a writer before its kill; it is counted below.
        const bool bFailedSave = !Ended.Reports.empty() && Ended.Reports.back().Report.Kind == EReportKind::Saved &&
                                 Ended.Reports.back().Report.bSaved == 0;
        // A child that ended by itself without a failed save as its last report breaks the run.
        if (Ended.bEndedAlone && !bFailedSave)
        {
            Stop(fmt::format("round {}: the writer stopped by itself ({})", Round, StatusText(Ended.Status)));
            return false;
        }
        // The round counts only once its child was killed or ended on a failed save.
        ++Run.Rounds;
        TakeReports(Ended.Reports, Start, fmt::format("round {}", Round));
        CountKill(Ended.Reports);
        // A save begins where the one before it reported its end.
        const uint64_t SaveBeganNs = Ended.Reports.empty() ? First.TimeNs : Ended.Reports.back().Report.TimeNs;
        const std::string When = bFailedSave ? fmt::format("round {}, after the failed save", Round)
                                             : KillText(Round, KilledNs - std::min(KilledNs, SaveBeganNs));
        Judge(When);
        CountLeftovers(When);
        return true;
    }

    void FinishWithOneWholeSave()
    {
        const uint32_t Start = NextVersion;
        // bOnce saves only Start, and EndChild below waits for it without a kill.
        auto Child = StartChild(Run.Writer, Folder, Start, true);
        if (!Child)
        {
            return Stop("the last writer did not start");
        }
        const FEnded Ended = EndChild(*Child, false);
        const size_t FailedBefore = Run.Count(EWriterFault::FailedSave);
        TakeReports(Ended.Reports, Start, "the last save");
        // A failed last save is already noted by TakeReports, so nothing more is judged.
        if (Run.Count(EWriterFault::FailedSave) != FailedBefore)
        {
            return;
        }
        // Any signal or nonzero exit is a broken end.
        if (!WIFEXITED(Ended.Status) || WEXITSTATUS(Ended.Status) != 0)
        {
            return Stop(fmt::format("the last writer ended with {}", StatusText(Ended.Status)));
        }
        // The save returned, so its version is now the last complete one.
        const FSaveVerdict Verdict = JudgeSaves(Run.Writer, Folder, History);
        // The last save must leave an Old verdict and have Start as the last complete version.
        if (Verdict.Outcome != ESaveOutcome::Old || History.Complete.empty() || History.Complete.back() != Start)
        {
            Stop(fmt::format("after the last save: {}: {}", SaveOutcomeName(Verdict.Outcome), Verdict.Detail));
        }
        const auto Leftovers = LeftoversIn(Run.Writer, Folder);
        // Any entry outside the layout after the last save is a fault.
        Run.FinalLeftovers = Leftovers.size();
        if (!Leftovers.empty())
        {
            Run.Note(EWriterFault::LeftAtEnd,
                     fmt::format("left after the last save: {}", RelativeNames(Leftovers, Folder)));
        }
    }

    std::filesystem::path Folder;
    std::mt19937_64& Random;
    FWriterRun Run;
    FSaveHistory History;
    uint32_t NextVersion = 1;
    size_t KillsSinceSave = 0;
};
} // namespace

bool FWriterRun::Passed() const
{
    // Outcome counts play no part; only the fault counts decide.
    return std::ranges::all_of(Faults, [](size_t Count) { return Count == 0; });
}

void FWriterRun::Note(EWriterFault Fault, std::string Text)
{
    // The count always grows, but only the first ShownFaultsOfAKind notes of a kind are kept: a
    // fourth one is counted and dropped.
    if (++Faults[static_cast<size_t>(Fault)] <= ShownFaultsOfAKind)
    {
        Failures.push_back(std::move(Text));
    }
}

FWriterRun DriveWriter(ESaveWriter Writer, const std::filesystem::path& Folder, std::mt19937_64& Random, size_t Rounds)
{
    FDriver Driver(Writer, Folder, Random);
    // A folder that cannot be removed or made (a FUSE mount gone, say) ends
    // this writer's run, with why, and the others still run.
    try
    {
        Driver.Drive(Rounds);
    }
    catch (const std::exception& Error)
    {
        Driver.Stop(fmt::format("the run stopped: {}", Error.what()));
    }
    // Returned after an exception too, with whatever the run had counted.
    return Driver.Result();
}
} // namespace CrashSaves
