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

// What both ends of a stamp must share for /proc to tell about a process:
// the boot and the pid namespace; the time namespace too for its start.
struct FProcView
{
    std::string Boot;
    std::string Namespace;
    std::string Clocks;
};

// A kernel without time namespaces has one set of clocks.
constexpr const char* OnlyClocks = "time:[none]";

// Nothing when /proc shows another pid namespace than this process's own
// (mounted for its parent, say): its numbers would name other processes.
std::optional<FProcView> OwnProcView()
{
    FProcView View{CurrentBootId(), LinkTarget("/proc/self/ns/pid"), LinkTarget("/proc/self/ns/time")};
    if (View.Clocks.empty())
    {
        View.Clocks = OnlyClocks;
    }
    const bool bOwnNumbers = LinkTarget("/proc/self") == std::to_string(::getpid());
    const auto IsWord = [](const std::string& Text) { return !Text.empty() && Text.find(' ') == std::string::npos; };
    if (!bOwnNumbers || !IsWord(View.Boot) || !IsWord(View.Namespace) || !IsWord(View.Clocks))
    {
        return std::nullopt;
    }
    return View;
}

// The fields of a process's stat past its name (which may hold spaces and
// brackets): its state first, its start in clock ticks since the boot the
// twentieth. Empty where the system tells nothing of that number.
std::vector<std::string> StatOf(uint64_t Process)
{
    std::ifstream File("/proc/" + std::to_string(Process) + "/stat");
    std::string Stat;
    std::vector<std::string> Fields;
    const size_t NameEnd = std::getline(File, Stat) ? Stat.rfind(')') : std::string::npos;
    if (NameEnd == std::string::npos)
    {
        return Fields;
    }
    for (const auto Part : std::views::split(std::string_view(Stat).substr(NameEnd + 1), ' '))
    {
        if (Part.begin() != Part.end())
        {
            Fields.emplace_back(Part.begin(), Part.end());
        }
    }
    return Fields;
}

constexpr size_t StateField = 0;
constexpr size_t StartField = 19;

std::optional<std::string> StartOf(uint64_t Process)
{
    const std::vector<std::string> Fields = StatOf(Process);
    return Fields.size() > StartField ? std::optional(Fields[StartField]) : std::nullopt;
}

// Whether no process of this number runs in the caller's pid namespace. A
// process of another namespace or machine may still have it.
bool IsProcessNumberFree(uint64_t Process)
{
    return Process > 0 && Process <= static_cast<uint64_t>(INT32_MAX) && ::kill(static_cast<pid_t>(Process), 0) != 0 &&
           errno == ESRCH;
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

std::string CurrentBootId()
{
    const std::string Boot = FirstLineOf("/proc/sys/kernel/random/boot_id");
    return Boot.find(' ') == std::string::npos ? Boot : std::string();
}

std::string CurrentProcessStamp()
{
    const auto View = OwnProcView();
    const uint64_t Process = static_cast<uint64_t>(::getpid());
    const auto Start = View ? StartOf(Process) : std::nullopt;
    return Start
               ? View->Boot + " " + View->Namespace + " " + View->Clocks + " " + std::to_string(Process) + " " + *Start
               : std::string();
}

EStampedProcess StampedProcessState(std::string_view Stamp)
{
    const std::vector<std::string_view> Words = WordsOf(Stamp);
    const auto View = OwnProcView();
    uint64_t Process = 0;
    if (Words.size() != 5 || !View || Words[0] != View->Boot || Words[1] != View->Namespace ||
        std::from_chars(Words[3].data(), Words[3].data() + Words[3].size(), Process).ptr !=
            Words[3].data() + Words[3].size() ||
        Process == 0 || Process > static_cast<uint64_t>(INT32_MAX))
    {
        return EStampedProcess::Unknown;
    }
    // The signal test sees every process of the namespace, also where /proc
    // hides those of other users, and whatever their clocks.
    if (IsProcessNumberFree(Process))
    {
        return EStampedProcess::Ended;
    }
    const std::vector<std::string> Fields = StatOf(Process);
    if (Fields.size() <= StartField)
    {
        return EStampedProcess::Unknown;
    }
    // A process that has ended but that its parent has not yet waited for
    // keeps its number for a while.
    if (Fields[StateField] == "Z" || Fields[StateField] == "X")
    {
        return EStampedProcess::Ended;
    }
    // /proc shows a start shifted by the reader's own time namespace.
    if (Words[2] != View->Clocks)
    {
        return EStampedProcess::Unknown;
    }
    return Fields[StartField] == Words[4] ? EStampedProcess::Running : EStampedProcess::Ended;
}

#else
std::string CurrentProcessStamp()
{
    return {};
}

std::string CurrentBootId()
{
    return {};
}

EStampedProcess StampedProcessState(std::string_view)
{
    return EStampedProcess::Unknown;
}

#endif
