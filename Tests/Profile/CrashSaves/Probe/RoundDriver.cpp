#include "Profile/CrashSaves/Probe/RoundDriver.h"

#include "Profile/CrashSaves/Probe/ProbeChild.h"
#include "Profile/CrashSaves/Probe/WriterTiming.h"
#include "Profile/CrashSaves/SaveLeftovers.h"
#include "Support/TempFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <sys/wait.h>

namespace CrashSaves
{
namespace
{
class FDriver
{
public:
    FDriver(ESaveWriter InWriter, std::filesystem::path InFolder, std::mt19937_64& InRandom)
        : Folder(std::move(InFolder)), Random(InRandom)
    {
        Run.Writer = InWriter;
    }

    FWriterRun Drive(size_t Rounds)
    {
        const auto Timing = TimeWriter(Run.Writer, Folder.string() + "-timing");
        if (!Timing)
        {
            return Broken("the writer did not save a few times in a row");
        }
        Run.SaveMs = Timing->MeanSaveNs / 1e6;
        Fixture::RemoveFolder(Folder);
        std::filesystem::create_directories(Folder);
        std::uniform_int_distribution<uint64_t> Delay(0, Timing->SpanNs);
        for (size_t Round = 1; Round <= Rounds; ++Round)
        {
            if (!KillOneRound(Round, Delay(Random)))
            {
                return Run;
            }
        }
        FinishWithOneWholeSave();
        return Run;
    }

private:
    FWriterRun& Broken(std::string Why)
    {
        Run.bBroken = true;
        Run.Note(std::move(Why));
        return Run;
    }

    // The reports of a child update what is known to be saved; the version
    // after the last one that returned was under way.
    void TakeReports(const std::vector<FReport>& Reports, uint32_t Start)
    {
        History.Attempted = Start;
        for (const FReport& Report : Reports)
        {
            if (Report.Kind != EReportKind::Saved)
            {
                continue;
            }
            History.Attempted = Report.Version;
            if (Report.bSaved == 0)
            {
                ++Run.FailedSaves;
                Run.Note(fmt::format("the save of version {} reported failure", Report.Version));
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
            History.Complete.push_back(History.Attempted);
        }
        if (Verdict.Outcome != ESaveOutcome::Old && Verdict.Outcome != ESaveOutcome::New)
        {
            Run.Note(fmt::format("{}: {}: {}", When, SaveOutcomeName(Verdict.Outcome), Verdict.Detail));
        }
        NextVersion = std::max({NextVersion, History.Attempted + 1, Verdict.HighestSeen + 1});
    }

    bool KillOneRound(size_t Round, uint64_t DelayNs)
    {
        const uint32_t Start = NextVersion;
        auto Child = StartChild(Run.Writer, Folder, Start, false);
        FReport First;
        if (!Child || ReadReport(Child->Reports, ChildPatienceMs, First) != ERead::Report ||
            First.Kind != EReportKind::Starting)
        {
            if (Child)
            {
                EndChild(*Child, true);
            }
            Broken(fmt::format("round {}: the writer did not start", Round));
            return false;
        }
        SleepUntil(First.TimeNs + DelayNs);
        const FEnded Ended = EndChild(*Child, true);
        // Only a failed save ends a writer before its kill; it is counted below.
        const bool bFailedSave = !Ended.Reports.empty() && Ended.Reports.back().Kind == EReportKind::Saved &&
                                 Ended.Reports.back().bSaved == 0;
        if (Ended.bEndedAlone && !bFailedSave)
        {
            Broken(fmt::format("round {}: the writer stopped by itself", Round));
            return false;
        }
        ++Run.Rounds;
        TakeReports(Ended.Reports, Start);
        Judge(fmt::format("round {}", Round));
        const auto Leftovers = LeftoversIn(Run.Writer, Folder);
        Run.MaxLeftovers = std::max(Run.MaxLeftovers, Leftovers.size());
        return true;
    }

    void FinishWithOneWholeSave()
    {
        const uint32_t Start = NextVersion;
        auto Child = StartChild(Run.Writer, Folder, Start, true);
        if (!Child)
        {
            Broken("the last writer did not start");
            return;
        }
        const FEnded Ended = EndChild(*Child, false);
        TakeReports(Ended.Reports, Start);
        if (!WIFEXITED(Ended.Status) || WEXITSTATUS(Ended.Status) != 0)
        {
            Broken("the last save did not end well");
        }
        // The save returned, so its version is now the last complete one.
        const FSaveVerdict Verdict = JudgeSaves(Run.Writer, Folder, History);
        if (Verdict.Outcome != ESaveOutcome::Old || History.Complete.empty() || History.Complete.back() != Start)
        {
            Broken(fmt::format("after the last save: {}: {}", SaveOutcomeName(Verdict.Outcome), Verdict.Detail));
        }
        const auto Leftovers = LeftoversIn(Run.Writer, Folder);
        Run.FinalLeftovers = Leftovers.size();
        for (size_t Index = 0; Index < Leftovers.size() && Index < ShownFailures; ++Index)
        {
            Run.Failures.push_back(
                fmt::format("left after the last save: {}", Leftovers[Index].lexically_relative(Folder).string()));
        }
    }

    std::filesystem::path Folder;
    std::mt19937_64& Random;
    FWriterRun Run;
    FSaveHistory History;
    uint32_t NextVersion = 1;
};
} // namespace

FWriterRun DriveWriter(ESaveWriter Writer, const std::filesystem::path& Folder, std::mt19937_64& Random, size_t Rounds)
{
    FDriver Driver(Writer, Folder, Random);
    return Driver.Drive(Rounds);
}
} // namespace CrashSaves
