#include "Profile/CrashSaves/Probe/ProbeChild.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace CrashSaves
{
namespace
{
constexpr int ReportDescriptor = 3;

uint64_t NowNs()
{
    timespec Now{};
    ::clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<uint64_t>(Now.tv_sec) * 1000000000u + static_cast<uint64_t>(Now.tv_nsec);
}

bool Send(EReportKind Kind, uint32_t Version, bool bSaved)
{
    const FReport Report{Kind, Version, bSaved ? 1u : 0u, 0, NowNs()};
    return ::write(ReportDescriptor, &Report, sizeof(Report)) == static_cast<ssize_t>(sizeof(Report));
}
} // namespace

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
} // namespace CrashSaves
