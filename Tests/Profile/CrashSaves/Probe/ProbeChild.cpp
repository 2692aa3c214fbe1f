/*
 * Starts the probe again as a child through fork and exec, and carries the child's reports back
 * over a pipe. StartProbe builds the argument list (this program's own path, behind the pid
 * namespace launcher where asked), makes the pipe and forks; BecomeChild then puts the pipe's
 * write end at descriptor 3 and the gate at 4. RunChild, in the child, saves versions in a loop
 * and after each sends a fixed-size FReport followed by its detail bytes. In the driver ReadReport
 * and ReadReportDetail read them back, and EndChild kills the child where asked, reads what
 * reports remain and reaps it.
 */
#include "Profile/CrashSaves/Probe/ProbeChild.h"

#include "Profile/CrashSaves/Probe/TracedSave.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CrashSaves
{
namespace
{
// In the forked child, before it runs the probe again: the reports' end of
// the pipe as descriptor 3, the gate (where given) as descriptor 4, and
// death with the driver, so that a driver stopped by any signal leaves no
// writer running.
void BecomeChild(pid_t Parent, int Reports, int Gate)
{
    // A driver that died before the death signal was set would have left the child reparented and
    // the signal would never come, so a parent that is no longer the driver ends the child at
    // once.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != Parent)
    {
        ::_exit(125);
    }
    // Out of the way first: either may sit on descriptor 3 or 4.
    constexpr int Above = 10;
    // The copies are close-on-exec, while dup2 leaves 3 and 4 without the flag, so only those two
    // survive the exec.
    const int ReportsCopy = ::fcntl(Reports, F_DUPFD_CLOEXEC, Above);
    // A Gate of -1 means none was given, and descriptor 4 is left as it is.
    const int GateCopy = Gate < 0 ? -1 : ::fcntl(Gate, F_DUPFD_CLOEXEC, Above);
    if (ReportsCopy < 0 || (Gate >= 0 && GateCopy < 0) || ::dup2(ReportsCopy, ReportDescriptor) < 0 ||
        (Gate >= 0 && ::dup2(GateCopy, GateDescriptor) < 0))
    {
        ::_exit(126);
    }
    // The game's own lines (the co-op link's, for one) are not the driver's
    // table.
    const int Null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (Null < 0 || ::dup2(Null, STDOUT_FILENO) < 0)
    {
        ::_exit(126);
    }
}
} // namespace

// The monotonic clock, so the times in the child's reports compare with the driver's own NowNs on
// one machine.
uint64_t NowNs()
{
    timespec Now{};
    ::clock_gettime(CLOCK_MONOTONIC, &Now);
    // For example 2 s and 5 ns give 2000000005.
    return static_cast<uint64_t>(Now.tv_sec) * 1000000000u + static_cast<uint64_t>(Now.tv_nsec);
}

void SleepUntil(uint64_t TimeNs)
{
    // clock_nanosleep gives its error number back rather than -1; after EINTR it sleeps again to
    // the same absolute deadline, so a signal never moves the wake-up later.
    timespec Until{static_cast<time_t>(TimeNs / 1000000000u), static_cast<long>(TimeNs % 1000000000u)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &Until, nullptr) == EINTR)
    {
    }
}

bool SendReport(EReportKind Kind, uint32_t Version, bool bSaved, std::string_view Detail)
{
    // The header's DetailBytes says how many bytes follow it, which ReadReportDetail reads back
    // after the header.
    Detail = Detail.substr(0, MostDetailBytes);
    const FReport Report{Kind, Version, bSaved ? 1u : 0u, static_cast<uint32_t>(Detail.size()), NowNs()};
    // One write, which the pipe keeps whole.
    std::string Bytes(reinterpret_cast<const char*>(&Report), sizeof(Report));
    Bytes += Detail;
    return ::write(ReportDescriptor, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size());
}

int RunChild(ESaveWriter Writer, const std::filesystem::path& Folder, uint32_t Start, bool bOnce)
{
    FVersionWriter Saver(Writer, Folder);
    // Exit 3 when the driver cannot be told that the child is starting.
    if (!SendReport(EReportKind::Starting, Start, false))
    {
        return 3;
    }
    // The version climbs by one with each save from Start; the loop ends only on a failed save (2)
    // or after one save with once (0), and otherwise runs until the child is killed.
    for (uint32_t Version = Start;; ++Version)
    {
        FTracedSave Save(Writer, false);
        const bool bSaved = Save.Run(Saver, Version);
        // Only a failed save carries a detail: what the traced save told.
        SendReport(EReportKind::Saved, Version, bSaved, bSaved ? "" : Save.Told());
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

std::optional<FChild> StartChild(ESaveWriter Writer, const std::filesystem::path& Folder, uint32_t Start, bool bOnce)
{
    std::vector<std::string> Arguments = {"child", std::string(SaveWriterName(Writer)), Folder.string(),
                                          std::to_string(Start)};
    if (bOnce)
    {
        Arguments.emplace_back("once");
    }
    return StartProbe(std::move(Arguments));
}

std::optional<FChild> StartProbe(std::vector<std::string> Arguments, int Gate, bool bOwnPidNamespace)
{
    // The probe runs itself again through /proc/self/exe; with the launcher's words in front,
    // execvp starts the launcher and the probe's path is its command.
    const std::string Self = std::filesystem::read_symlink("/proc/self/exe").string();
    Arguments.insert(Arguments.begin(), Self);
    if (bOwnPidNamespace)
    {
        Arguments.insert(Arguments.begin(), PidNamespaceLauncher.begin(), PidNamespaceLauncher.end());
    }
    // The pointers point into Arguments' strings, which the forked child still holds when it calls
    // exec.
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
    // Output still buffered at fork would otherwise be written twice, once by each process.
    std::fflush(nullptr);
    // Taken before the fork, so the child can tell whether it was reparented.
    const pid_t Parent = ::getpid();
    const pid_t Pid = ::fork();
    if (Pid == 0)
    {
        BecomeChild(Parent, Pipe[1], Gate);
        ::execvp(Argv.front(), Argv.data());
        ::_exit(127);
    }
    ::close(Pipe[1]);
    if (Pid < 0)
    {
        ::close(Pipe[0]);
        return std::nullopt;
    }
    // The driver keeps only the read end; with its own write end closed, the read end shows end of
    // file once every process holding the write end has ended.
    return FChild{Pid, Pipe[0]};
}

// Runs the launcher with "true" and stderr joined to stdout: empty when that ends with status 0,
// otherwise what the launcher said or, when it said nothing, the command and its status.
std::string WhyNoPidNamespace()
{
    std::string Command;
    for (const std::string& Word : PidNamespaceLauncher)
    {
        Command += Word + " ";
    }
    Command += "true 2>&1";
    FILE* Launcher = ::popen(Command.c_str(), "r");
    if (!Launcher)
    {
        return "the launcher could not be started";
    }
    std::string Said;
    char Line[256];
    while (std::fgets(Line, sizeof(Line), Launcher))
    {
        Said += Line;
    }
    // pclose gives a wait status, which is 0 only when the launcher exited 0.
    const int Status = ::pclose(Launcher);
    if (Status == 0)
    {
        return {};
    }
    while (Said.ends_with('\n'))
    {
        Said.pop_back();
    }
    return Said.empty() ? fmt::format("{} ended with status {:#x}", Command, Status) : Said;
}

ERead ReadReport(int Descriptor, int TimeoutMs, FReport& Report)
{
    pollfd Poll{Descriptor, POLLIN, 0};
    // The timeout covers only the wait for a first byte; once a report has begun, the reads wait
    // until it is whole.
    const int Ready = ::poll(&Poll, 1, TimeoutMs);
    if (Ready == 0)
    {
        return ERead::TimedOut;
    }
    auto* Bytes = reinterpret_cast<char*>(&Report);
    size_t Got = 0;
    // An end of file or an error partway through a report counts as the end of the reports.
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

std::string ReadReportDetail(int Descriptor, const FReport& Report)
{
    // The same cap as the sender's, and the text is cut to what arrived where the pipe ends early.
    std::string Text(std::min<size_t>(Report.DetailBytes, MostDetailBytes), '\0');
    size_t Got = 0;
    while (Got < Text.size())
    {
        const ssize_t Count = ::read(Descriptor, Text.data() + Got, Text.size() - Got);
        if (Count < 0 && errno == EINTR)
        {
            continue;
        }
        if (Count <= 0)
        {
            break;
        }
        Got += static_cast<size_t>(Count);
    }
    Text.resize(Got);
    return Text;
}

FEnded EndChild(FChild& Child, bool bKill)
{
    FEnded Ended;
    if (bKill)
    {
        int Status = 0;
        // A child that already ended on its own is reaped here without a signal, and its status is
        // kept; otherwise it gets SIGKILL.
        Ended.bEndedAlone = ::waitpid(Child.Pid, &Status, WNOHANG) == Child.Pid;
        if (!Ended.bEndedAlone)
        {
            ::kill(Child.Pid, SIGKILL);
        }
        else
        {
            Ended.Status = Status;
            // So that it is not waited on again below.
            Child.Pid = -1;
        }
    }
    FReport Report;
    // Reads until the pipe ends or the child stays silent for ChildPatienceMs.
    while (ReadReport(Child.Reports, ChildPatienceMs, Report) == ERead::Report)
    {
        Ended.Reports.push_back({Report, ReadReportDetail(Child.Reports, Report)});
    }
    if (Child.Pid > 0)
    {
        ::waitpid(Child.Pid, &Ended.Status, 0);
        // A child not killed counts as ended alone; a killed one only when it was reaped before
        // the signal.
        Ended.bEndedAlone = Ended.bEndedAlone || !bKill;
    }
    ::close(Child.Reports);
    return Ended;
}
} // namespace CrashSaves
