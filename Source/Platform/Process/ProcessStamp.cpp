#include "Platform/Process/ProcessStamp.h"

#if defined(__linux__)
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fstream>
#include <optional>
#include <ranges>
#include <sys/types.h>
#include <unistd.h>
#include <vector>
#endif

#if defined(__linux__)
namespace
{
// The first line of a small system file.
std::string FirstLineOf(const char* Path)
{
    std::ifstream File(Path);
    std::string Line;
    std::getline(File, Line);
    return Line;
}

std::string LinkTarget(const char* Path)
{
    char Target[256];
    const ssize_t Length = ::readlink(Path, Target, sizeof(Target));
    return Length > 0 && static_cast<size_t>(Length) < sizeof(Target) ? std::string(Target, size_t(Length)) : "";
}

// What both ends of a stamp must share for /proc to tell about a process.
struct FProcView
{
    std::string Boot;
    std::string Namespace;
};

// Nothing when /proc shows another pid namespace than this process's own
// (mounted for its parent, say): its numbers would name other processes.
std::optional<FProcView> OwnProcView()
{
    FProcView View{FirstLineOf("/proc/sys/kernel/random/boot_id"), LinkTarget("/proc/self/ns/pid")};
    const bool bOwnNumbers = LinkTarget("/proc/self") == std::to_string(::getpid());
    if (!bOwnNumbers || View.Boot.empty() || View.Namespace.empty() || View.Boot.find(' ') != std::string::npos ||
        View.Namespace.find(' ') != std::string::npos)
    {
        return std::nullopt;
    }
    return View;
}

// The start of a process in clock ticks since the boot (the 22nd field of
// its stat, counted past the name, which may hold spaces and brackets).
std::optional<std::string> StartOf(uint64_t Process)
{
    std::ifstream File("/proc/" + std::to_string(Process) + "/stat");
    std::string Stat;
    if (!std::getline(File, Stat))
    {
        return std::nullopt;
    }
    const size_t NameEnd = Stat.rfind(')');
    if (NameEnd == std::string::npos)
    {
        return std::nullopt;
    }
    constexpr size_t StartField = 22 - 3;
    size_t Field = 0;
    for (const auto Part : std::views::split(std::string_view(Stat).substr(NameEnd + 1), ' '))
    {
        const std::string_view Text(Part.begin(), Part.end());
        if (Text.empty())
        {
            continue;
        }
        if (Field++ == StartField)
        {
            return std::string(Text);
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> WordsOf(std::string_view Text)
{
    std::vector<std::string_view> Words;
    for (const auto Part : std::views::split(Text, ' '))
    {
        Words.emplace_back(Part.begin(), Part.end());
    }
    return Words;
}
} // namespace

std::string CurrentProcessStamp()
{
    const auto View = OwnProcView();
    const uint64_t Process = static_cast<uint64_t>(::getpid());
    const auto Start = View ? StartOf(Process) : std::nullopt;
    return Start ? View->Boot + " " + View->Namespace + " " + std::to_string(Process) + " " + *Start : std::string();
}

EStampedProcess StampedProcessState(std::string_view Stamp)
{
    const std::vector<std::string_view> Words = WordsOf(Stamp);
    const auto View = OwnProcView();
    uint64_t Process = 0;
    if (Words.size() != 4 || !View || Words[0] != View->Boot || Words[1] != View->Namespace ||
        std::from_chars(Words[2].data(), Words[2].data() + Words[2].size(), Process).ptr !=
            Words[2].data() + Words[2].size() ||
        Process == 0 || Process > static_cast<uint64_t>(INT32_MAX))
    {
        return EStampedProcess::Unknown;
    }
    // The signal test sees every process, also where /proc hides those of
    // other users.
    if (IsProcessNumberFree(Process))
    {
        return EStampedProcess::Ended;
    }
    const auto Start = StartOf(Process);
    if (!Start)
    {
        return EStampedProcess::Unknown;
    }
    return *Start == Words[3] ? EStampedProcess::Running : EStampedProcess::Ended;
}

bool IsProcessNumberFree(uint64_t Process)
{
    return Process > 0 && Process <= static_cast<uint64_t>(INT32_MAX) && ::kill(static_cast<pid_t>(Process), 0) != 0 &&
           errno == ESRCH;
}
#else
std::string CurrentProcessStamp()
{
    return {};
}

EStampedProcess StampedProcessState(std::string_view)
{
    return EStampedProcess::Unknown;
}

bool IsProcessNumberFree(uint64_t)
{
    return false;
}
#endif
