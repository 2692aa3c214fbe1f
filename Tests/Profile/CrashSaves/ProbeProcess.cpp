/*
 * Starts the probe in a child through a launcher, with pipes on its standard input and output, and
 * reads its output line by line with a 60-second patience for each byte. It ends the probe by
 * killing its whole process group. OneSaveRole builds the arguments for a role. The destructor
 * calls Kill, which kills and waits for any probe not yet waited for.
 */
#include "Profile/CrashSaves/ProbeProcess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CrashSaves
{
namespace
{
constexpr int PatienceMs = 60000;
} // namespace

std::vector<std::string> OneSaveRole(ESaveWriter Writer, const std::filesystem::path& Game, uint32_t Version,
                                     std::optional<uint32_t> PauseAtRename, bool bWithoutFlags)
{
    // For version 5, paused before the second rename and without flags: paused WRITER GAME 5 2
    // no-flags.
    std::vector<std::string> Arguments = {PauseAtRename ? "paused" : "save", std::string(SaveWriterName(Writer)),
                                          Game.string(), std::to_string(Version)};
    if (PauseAtRename)
    {
        Arguments.push_back(std::to_string(*PauseAtRename));
    }
    if (bWithoutFlags)
    {
        Arguments.emplace_back("no-flags");
    }
    return Arguments;
}

FProbeProcess::FProbeProcess(const std::vector<std::string>& Launcher, const std::vector<std::string>& Role,
                             const std::vector<std::pair<std::string, std::string>>& Environment)
{
    int Input[2];
    int Output[2];
    // On a failed pipe, Pid stays -1, so Wait returns nothing and Kill does nothing.
    if (::pipe2(Input, O_CLOEXEC) != 0 || ::pipe2(Output, O_CLOEXEC) != 0)
    {
        return;
    }
    std::vector<std::string> Arguments = Launcher;
    Arguments.emplace_back(TALOX_CRASH_SAVES_PROBE);
    Arguments.insert(Arguments.end(), Role.begin(), Role.end());
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
    {
        Argv.push_back(Argument.data());
    }
    Argv.push_back(nullptr);
    // Flushed before the fork so that buffered output is not written twice, once by each process.
    std::fflush(nullptr);
    Pid = ::fork();
    // O_CLOEXEC closes the child's copies of every pipe end at exec; the copies dup2 makes on
    // descriptors 0 and 1 stay open.
    if (Pid == 0)
    {
        // A group of its own, which a launcher's processes share.
        ::setpgid(0, 0);
        ::dup2(Input[0], STDIN_FILENO);
        ::dup2(Output[1], STDOUT_FILENO);
        for (const auto& [Name, Value] : Environment)
        {
            ::setenv(Name.c_str(), Value.c_str(), 1);
        }
        ::execvp(Argv[0], Argv.data());
        ::_exit(127);
    }
    ::close(Input[0]);
    ::close(Output[1]);
    // With the child's ends closed here, reads see end of file once the probe and everything it
    // started have closed their output.
    ToProbe = Input[1];
    FromProbe = Output[0];
}

FProbeProcess::~FProbeProcess()
{
    Kill();
    ::close(ToProbe);
    ::close(FromProbe);
}

std::optional<std::string> FProbeProcess::NextLine()
{
    std::string Seen;
    char Byte = 0;
    pollfd Poll{FromProbe, POLLIN, 0};
    // Ends on a timeout, an error or end of file; a partial line without its newline is dropped.
    while (::poll(&Poll, 1, PatienceMs) == 1 && ::read(FromProbe, &Byte, 1) == 1)
    {
        if (Byte == '\n')
        {
            return Seen;
        }
        Seen += Byte;
    }
    return std::nullopt;
}

bool FProbeProcess::Printed(std::string_view Line)
{
    for (auto Seen = NextLine(); Seen; Seen = NextLine())
    {
        if (*Seen == Line)
        {
            return true;
        }
    }
    return false;
}

std::optional<uint32_t> FProbeProcess::PrintedTime()
{
    for (auto Seen = NextLine(); Seen; Seen = NextLine())
    {
        unsigned Time = 0;
        const size_t At = Seen->rfind(" in ");
        // Scans from the last " in ", so "saved 3 in 12 ms" gives 12; lines that do not match are
        // skipped.
        if (At != std::string::npos && std::sscanf(Seen->c_str() + At, " in %u ms", &Time) == 1)
        {
            return Time;
        }
    }
    return std::nullopt;
}

void FProbeProcess::GoOn() const
{
    // SIGPIPE is ignored for this write, so a probe that has closed its input makes the write fail
    // with EPIPE instead of killing this process.
    const auto Kept = std::signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] const ssize_t Written = ::write(ToProbe, "\n", 1);
    std::signal(SIGPIPE, Kept);
}

std::optional<int> FProbeProcess::Wait()
{
    int Status = 0;
    // Pid becomes -1 before the wait, so a second Wait or a later Kill does nothing.
    if (Pid <= 0 || ::waitpid(std::exchange(Pid, -1), &Status, 0) < 0 || !WIFEXITED(Status))
    {
        return std::nullopt;
    }
    return WEXITSTATUS(Status);
}

void FProbeProcess::Kill()
{
    if (Pid <= 0)
    {
        return;
    }
    const pid_t Group = Pid;
    ::kill(-Group, SIGKILL);
    // Wait reaps the launcher. The loop then probes the group with signal 0 every 10 ms, for at
    // most PatienceMs, until no process of it is left.
    Wait();
    // A namespace's processes go down only after its launcher has ended.
    for (int Waited = 0; ::kill(-Group, 0) == 0 && Waited < PatienceMs; Waited += 10)
    {
        ::usleep(10000);
    }
}
} // namespace CrashSaves
