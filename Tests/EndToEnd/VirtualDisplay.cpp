#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <vector>

extern char** environ;

namespace EndToEnd
{
namespace
{
// The server writes its display number and a newline once it accepts
// clients, or closes the pipe unwritten when it cannot start.
std::string ReadDisplayNumber(int Pipe, std::chrono::milliseconds Limit)
{
    std::string Number;
    const auto End = std::chrono::steady_clock::now() + Limit;
    for (;;)
    {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(End - std::chrono::steady_clock::now());
        pollfd Waiting{Pipe, POLLIN, 0};
        if (Left.count() <= 0 || poll(&Waiting, 1, int(Left.count())) <= 0)
        {
            return {};
        }
        char Byte = 0;
        if (read(Pipe, &Byte, 1) != 1)
        {
            return {};
        }
        if (Byte == '\n')
        {
            return Number;
        }
        if (!std::isdigit(static_cast<unsigned char>(Byte)) || Number.size() > 8)
        {
            return {};
        }
        Number.push_back(Byte);
    }
}
} // namespace

FVirtualDisplay::FVirtualDisplay()
{
    // A loaded machine may fail to start a server now and then (its keyboard
    // map compiler timing out, say): a few tries tell that from a machine
    // that has none.
    for (int Attempt = 0; Attempt < 3 && !Start(); ++Attempt)
    {
    }
}

FVirtualDisplay::~FVirtualDisplay()
{
    Stop();
}

bool FVirtualDisplay::Start()
{
    std::array<int, 2> Pipe{-1, -1};
    if (pipe2(Pipe.data(), O_CLOEXEC) != 0)
    {
        return false;
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 3);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // It never resets: a server that resets when its last client leaves
    // drops every client still setting up its connection.
    std::vector<std::string> Argv{"Xvfb",         "-displayfd", "3",   "-screen", "0",
                                  "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> Pointers;
    for (std::string& Argument : Argv)
    {
        Pointers.push_back(Argument.data());
    }
    Pointers.push_back(nullptr);
    const bool bSpawned = posix_spawnp(&Server, "Xvfb", &Actions, nullptr, Pointers.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&Actions);
    close(Pipe[1]);
    const std::string Number = bSpawned ? ReadDisplayNumber(Pipe[0], std::chrono::seconds(120)) : std::string();
    close(Pipe[0]);
    if (!bSpawned)
    {
        Server = -1;
        return false;
    }
    if (Number.empty())
    {
        Stop();
        return false;
    }
    DisplayName = ":" + Number;
    return true;
}

void FVirtualDisplay::Stop()
{
    if (Server > 0)
    {
        kill(Server, SIGTERM);
        waitpid(Server, nullptr, 0);
    }
    Server = -1;
    DisplayName.clear();
}
} // namespace EndToEnd
