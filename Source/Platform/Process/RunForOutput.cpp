/*
 * Runs a helper program with its standard output sent into a pipe and reads that pipe to its end.
 * It then waits for the child and keeps the text only when the child exits with status 0. Windows
 * builds return nothing and run nothing.
 */
#include "Platform/Process/RunForOutput.h"

#if defined(_WIN32)

std::optional<std::string> RunForOutput(const std::vector<std::string>&, size_t)
{
    return std::nullopt;
}

#else

#include <algorithm>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
std::string ReadAll(int Descriptor, size_t Limit)
{
    std::string Output;
    char Buffer[4096];
    while (true)
    {
        const ssize_t Count = read(Descriptor, Buffer, sizeof(Buffer));
        // A count of 0 means every write end is closed, and a negative count is a read error; both
        // end the read.
        if (Count <= 0)
        {
            break;
        }
        // Read on past the limit, so that the program never blocks on a
        // full pipe, but keep no more.
        Output.append(Buffer, std::min(static_cast<size_t>(Count), Limit - std::min(Limit, Output.size())));
    }
    return Output;
}
} // namespace

std::optional<std::string> RunForOutput(const std::vector<std::string>& Command, size_t OutputLimit)
{
    if (Command.empty())
    {
        return std::nullopt;
    }
    int Pipe[2];
    if (pipe(Pipe) != 0)
    {
        return std::nullopt;
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    // The child closes its copy of the read end, so only the parent holds it.
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    std::vector<char*> Arguments;
    for (const std::string& Argument : Command)
    {
        Arguments.push_back(const_cast<char*>(Argument.c_str()));
    }
    Arguments.push_back(nullptr);
    pid_t Child = 0;
    const int Spawned = posix_spawnp(&Child, Arguments[0], &Actions, nullptr, Arguments.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    // The parent must close its own write end here, or the read below would never see end of file.
    close(Pipe[1]);
    if (Spawned != 0)
    {
        close(Pipe[0]);
        return std::nullopt;
    }
    std::string Output = ReadAll(Pipe[0], OutputLimit);
    close(Pipe[0]);
    int Status = 0;
    // Retries the wait when a signal interrupts it, so Status holds the child's real end.
    while (waitpid(Child, &Status, 0) < 0 && errno == EINTR)
    {
    }
    // A child killed by a signal, or exiting with a non-zero status, gives nothing, whatever it
    // printed.
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    {
        return std::nullopt;
    }
    return Output;
}

#endif
