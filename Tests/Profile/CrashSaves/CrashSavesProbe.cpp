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
// a bound that does not grow with N, or leftovers after the last save.
//
// The child's role (run by the driver only):
//   CrashSavesProbe child WRITER FOLDER START [once]
// It reports on descriptor 3 before its first write and after every save.

#include "Profile/CrashSaves/SaveJudge.h"
#include "Profile/CrashSaves/SaveLeftovers.h"
#include "Profile/CrashSaves/SaveVersions.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <random>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

using namespace CrashSaves;

namespace
{
constexpr int ReportDescriptor = 3;
// A child that neither starts nor finishes a save in this time is stuck.
constexpr int ChildPatienceMs = 60000;
// The kill falls anywhere within this many of the writer's first saves.
constexpr size_t KillSpanSaves = 3;
constexpr size_t CalibrationSaves = 6;
// What one interrupted save may leave until the next save sweeps it: a slot
// folder in the making with its three files and their backups, and the
// eighth slot that waits for its pruning, with room to spare. It must not
// depend on the number of rounds.
constexpr size_t LeftoverBound = 16;
constexpr int ShownFailures = 5;

enum class EReportKind : uint32_t
{
    Starting = 1,
    Saved = 2,
};

// Small enough for the pipe to carry each one whole.
struct FReport
{
    EReportKind Kind = EReportKind::Starting;
    uint32_t Version = 0;
    uint32_t bSaved = 0;
    uint32_t Padding = 0;
    uint64_t TimeNs = 0;
};

uint64_t NowNs()
{
    timespec Now{};
    ::clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<uint64_t>(Now.tv_sec) * 1000000000u + static_cast<uint64_t>(Now.tv_nsec);
}

void SleepUntil(uint64_t TimeNs)
{
    timespec Until{static_cast<time_t>(TimeNs / 1000000000u), static_cast<long>(TimeNs % 1000000000u)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &Until, nullptr) == EINTR)
    {
    }
}

template <typename T>
std::optional<T> NumberOf(std::string_view Text)
{
    T Value{};
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Error == std::errc() && End == Text.data() + Text.size() ? std::optional(Value) : std::nullopt;
}

bool Send(EReportKind Kind, uint32_t Version, bool bSaved)
{
    const FReport Report{Kind, Version, bSaved ? 1u : 0u, 0, NowNs()};
    return ::write(ReportDescriptor, &Report, sizeof(Report)) == static_cast<ssize_t>(sizeof(Report));
}

int RunChild(ESaveWriter Writer, const std::filesystem::path& Folder, uint32_t Start, bool bOnce)
{
    FVersionWriter Saver(Writer, Folder);
    if (!Send(EReportKind::Starting, Start, false))
    {
        return 3;
    }
    for (uint32_t Version = Start;; ++Version)
    {
        const bool bSaved = Saver.Save(Version);
        Send(EReportKind::Saved, Version, bSaved);
        if (!bSaved)
        {
            return 2;
        }
        if (bOnce)
        {
            return 0;
        }
    }
}

struct FChild
{
    pid_t Pid = -1;
    int Reports = -1;
};

std::optional<FChild> StartChild(ESaveWriter Writer, const std::filesystem::path& Folder, uint32_t Start, bool bOnce)
{
    const std::string Self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> Arguments = {Self, "child", std::string(SaveWriterName(Writer)), Folder.string(),
                                          std::to_string(Start)};
    if (bOnce)
    {
        Arguments.emplace_back("once");
    }
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
    {
        Argv.push_back(Argument.data());
    }
    Argv.push_back(nullptr);
    int Pipe[2];
    if (::pipe2(Pipe, O_CLOEXEC) != 0)
    {
        return std::nullopt;
    }
    std::fflush(nullptr);
    const pid_t Pid = ::fork();
    if (Pid == 0)
    {
        // The game's own lines (the co-op link's, for one) are not the
        // driver's table.
        const int Null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (::dup2(Pipe[1], ReportDescriptor) < 0 || ::fcntl(ReportDescriptor, F_SETFD, 0) != 0 || Null < 0 ||
            ::dup2(Null, STDOUT_FILENO) < 0)
        {
            ::_exit(126);
        }
        ::execv(Self.c_str(), Argv.data());
        ::_exit(127);
    }
    ::close(Pipe[1]);
    if (Pid < 0)
    {
        ::close(Pipe[0]);
        return std::nullopt;
    }
    return FChild{Pid, Pipe[0]};
}

enum class ERead : uint8_t
{
    Report,
    Ended,
    TimedOut,
};

ERead ReadReport(int Descriptor, int TimeoutMs, FReport& Report)
{
    pollfd Poll{Descriptor, POLLIN, 0};
    const int Ready = ::poll(&Poll, 1, TimeoutMs);
    if (Ready == 0)
    {
        return ERead::TimedOut;
    }
    auto* Bytes = reinterpret_cast<char*>(&Report);
    size_t Got = 0;
    while (Got < sizeof(Report))
    {
        const ssize_t Count = ::read(Descriptor, Bytes + Got, sizeof(Report) - Got);
        if (Count < 0 && errno == EINTR)
        {
            continue;
        }
        if (Count <= 0)
        {
            return ERead::Ended;
        }
        Got += static_cast<size_t>(Count);
    }
    return ERead::Report;
}

// Ends the child (when it still runs) and reads every report it sent.
// Whether it had ended by itself, with its status.
struct FEnded
{
    std::vector<FReport> Reports;
    bool bEndedAlone = false;
    int Status = 0;
};

FEnded EndChild(FChild& Child, bool bKill)
{
    FEnded Ended;
    if (bKill)
    {
        int Status = 0;
        Ended.bEndedAlone = ::waitpid(Child.Pid, &Status, WNOHANG) == Child.Pid;
        if (!Ended.bEndedAlone)
        {
            ::kill(Child.Pid, SIGKILL);
        }
        else
        {
            Ended.Status = Status;
            Child.Pid = -1;
        }
    }
    FReport Report;
    while (ReadReport(Child.Reports, ChildPatienceMs, Report) == ERead::Report)
    {
        Ended.Reports.push_back(Report);
    }
    if (Child.Pid > 0)
    {
        ::waitpid(Child.Pid, &Ended.Status, 0);
        Ended.bEndedAlone = Ended.bEndedAlone || !bKill;
    }
    ::close(Child.Reports);
    return Ended;
}

struct FWriterRun
{
    ESaveWriter Writer = ESaveWriter::Settings;
    size_t Rounds = 0;
    std::array<size_t, SaveOutcomeCount> Outcomes{};
    size_t FailedSaves = 0;
    size_t MaxLeftovers = 0;
    size_t FinalLeftovers = 0;
    double SaveMs = 0.0;
    std::vector<std::string> Failures;
    bool bBroken = false;

    bool Passed() const
    {
        return !bBroken && Outcomes[size_t(ESaveOutcome::Mixed)] == 0 && Outcomes[size_t(ESaveOutcome::Lost)] == 0 &&
               Outcomes[size_t(ESaveOutcome::Torn)] == 0 && FailedSaves == 0 && MaxLeftovers <= LeftoverBound &&
               FinalLeftovers == 0;
    }
    void Note(std::string Text)
    {
        if (Failures.size() < ShownFailures)
        {
            Failures.push_back(std::move(Text));
        }
    }
};

struct FSaveTiming
{
    // From a writer's start to the end of its third save: the first save of
    // a fresh process is the slowest, and the kill must be able to fall into
    // any of the first few.
    uint64_t SpanNs = 0;
    double MeanSaveNs = 0.0;
};

// One child that saves a few times into a folder of its own.
std::optional<FSaveTiming> TimeOneWriter(ESaveWriter Writer, const std::filesystem::path& Folder)
{
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    auto Child = StartChild(Writer, Folder, 1, false);
    if (!Child)
    {
        return std::nullopt;
    }
    FReport Report;
    std::vector<uint64_t> Times;
    while (Times.size() <= CalibrationSaves && ReadReport(Child->Reports, ChildPatienceMs, Report) == ERead::Report)
    {
        if (Report.Kind == EReportKind::Starting || Report.bSaved != 0)
        {
            Times.push_back(Report.TimeNs);
        }
    }
    EndChild(*Child, true);
    std::filesystem::remove_all(Folder);
    if (Times.size() <= CalibrationSaves)
    {
        return std::nullopt;
    }
    return FSaveTiming{Times[KillSpanSaves] - Times[0],
                       static_cast<double>(Times.back() - Times.front()) / CalibrationSaves};
}

// The middle span of three writers, so that one slow start does not set it.
std::optional<FSaveTiming> TimeWriter(ESaveWriter Writer, const std::filesystem::path& Folder)
{
    std::vector<FSaveTiming> Timings;
    for (int Run = 0; Run < 3; ++Run)
    {
        const auto Timing = TimeOneWriter(Writer, Folder);
        if (!Timing)
        {
            return std::nullopt;
        }
        Timings.push_back(*Timing);
    }
    std::sort(Timings.begin(), Timings.end(), [](const auto& A, const auto& B) { return A.SpanNs < B.SpanNs; });
    return Timings[1];
}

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
        std::filesystem::remove_all(Folder);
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

void PrintTable(const std::vector<FWriterRun>& Runs)
{
    std::printf("%-16s %6s %6s %6s %6s %6s %6s %6s %10s %11s %8s\n", "writer", "rounds", "old", "new", "mixed", "lost",
                "torn", "failed", "left(max)", "left(final)", "save(ms)");
    for (const FWriterRun& Run : Runs)
    {
        const auto Count = [&](ESaveOutcome Outcome) { return Run.Outcomes[static_cast<size_t>(Outcome)]; };
        std::printf("%-16s %6zu %6zu %6zu %6zu %6zu %6zu %6zu %10zu %11zu %8.2f  %s\n",
                    std::string(SaveWriterName(Run.Writer)).c_str(), Run.Rounds, Count(ESaveOutcome::Old),
                    Count(ESaveOutcome::New), Count(ESaveOutcome::Mixed), Count(ESaveOutcome::Lost),
                    Count(ESaveOutcome::Torn), Run.FailedSaves, Run.MaxLeftovers, Run.FinalLeftovers, Run.SaveMs,
                    Run.Passed() ? "ok" : "FAILED");
    }
    for (const FWriterRun& Run : Runs)
    {
        for (const std::string& Failure : Run.Failures)
        {
            std::printf("  %s: %s\n", std::string(SaveWriterName(Run.Writer)).c_str(), Failure.c_str());
        }
    }
    std::printf("(left: entries outside the saves' layout; at most %zu may stay after a kill, none after the last "
                "save)\n",
                LeftoverBound);
}

int Usage()
{
    std::fprintf(stderr, "usage: CrashSavesProbe [--rounds N] [--folder DIR] [--seed S] [WRITER...]\n"
                         "writers: settings scores default-session numbered-slots coop-copy\n");
    return 2;
}

struct FOptions
{
    size_t Rounds = 15;
    std::filesystem::path Folder;
    uint64_t Seed = std::random_device()();
    std::vector<ESaveWriter> Writers;
};

std::optional<FOptions> ReadOptions(const std::vector<std::string_view>& Arguments)
{
    FOptions Options;
    for (size_t Index = 0; Index < Arguments.size(); ++Index)
    {
        const std::string_view Argument = Arguments[Index];
        const bool bHasValue = Index + 1 < Arguments.size();
        if (Argument == "--rounds" && bHasValue)
        {
            const auto Rounds = NumberOf<size_t>(Arguments[++Index]);
            if (!Rounds || *Rounds == 0)
            {
                return std::nullopt;
            }
            Options.Rounds = *Rounds;
        }
        else if (Argument == "--seed" && bHasValue)
        {
            const auto Seed = NumberOf<uint64_t>(Arguments[++Index]);
            if (!Seed)
            {
                return std::nullopt;
            }
            Options.Seed = *Seed;
        }
        else if (Argument == "--folder" && bHasValue)
        {
            Options.Folder = Arguments[++Index];
        }
        else if (const auto Writer = SaveWriterOfName(Argument))
        {
            Options.Writers.push_back(*Writer);
        }
        else
        {
            return std::nullopt;
        }
    }
    if (Options.Writers.empty())
    {
        Options.Writers.assign(std::begin(AllSaveWriters), std::end(AllSaveWriters));
    }
    return Options;
}

int RunDriver(const FOptions& Options)
{
    std::error_code Error;
    const std::filesystem::path Scratch = std::filesystem::absolute(
        Options.Folder.empty() ? std::filesystem::current_path() / "crash-saves" : Options.Folder, Error);
    std::filesystem::create_directories(Scratch, Error);
    if (Error)
    {
        std::fprintf(stderr, "cannot make the folder %s\n", Scratch.c_str());
        return 2;
    }
    std::printf("crash saves: %zu rounds per writer in %s, seed %llu\n", Options.Rounds, Scratch.c_str(),
                static_cast<unsigned long long>(Options.Seed));
    std::fflush(stdout);
    std::mt19937_64 Random(Options.Seed);
    std::vector<FWriterRun> Runs;
    for (const ESaveWriter Writer : Options.Writers)
    {
        FDriver Driver(Writer, Scratch / SaveWriterName(Writer), Random);
        Runs.push_back(Driver.Drive(Options.Rounds));
    }
    PrintTable(Runs);
    const bool bPassed = std::all_of(Runs.begin(), Runs.end(), [](const FWriterRun& Run) { return Run.Passed(); });
    if (bPassed)
    {
        std::filesystem::remove_all(Scratch, Error);
    }
    return bPassed ? 0 : 1;
}
} // namespace

int main(int ArgumentCount, char** ArgumentValues)
{
    const std::vector<std::string_view> Arguments(ArgumentValues + 1, ArgumentValues + ArgumentCount);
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
    return Options ? RunDriver(*Options) : Usage();
}
