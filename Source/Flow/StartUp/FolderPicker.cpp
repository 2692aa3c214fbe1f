#include "Flow/StartUp/FolderPicker.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace
{
constexpr size_t PickedPathLimit = 65536;

bool HasDisplay()
{
    const char* X11 = std::getenv("DISPLAY");
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    return (X11 && *X11) || (Wayland && *Wayland);
}

std::string ReadAll(int Descriptor, size_t Limit)
{
    std::string Output;
    char Buffer[4096];
    while (true)
    {
        const ssize_t Count = read(Descriptor, Buffer, sizeof(Buffer));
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

std::vector<std::string> FolderPickerCommand()
{
    return {"zenity", "--file-selection", "--directory", "--title=" + std::string(FolderPickerTitle)};
}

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
    close(Pipe[1]);
    if (Spawned != 0)
    {
        close(Pipe[0]);
        return std::nullopt;
    }
    std::string Output = ReadAll(Pipe[0], OutputLimit);
    close(Pipe[0]);
    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    {
        return std::nullopt;
    }
    return Output;
}

std::optional<std::filesystem::path> PickGameFolder()
{
    if (!HasDisplay())
    {
        return std::nullopt;
    }
    std::optional<std::string> Output = RunForOutput(FolderPickerCommand(), PickedPathLimit);
    while (Output && !Output->empty() && (Output->back() == '\n' || Output->back() == '\r'))
    {
        Output->pop_back();
    }
    if (!Output || Output->empty())
    {
        return std::nullopt;
    }
    return std::filesystem::path(std::u8string(Output->begin(), Output->end()));
}
