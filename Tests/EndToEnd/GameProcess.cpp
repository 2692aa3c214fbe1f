#include "GameProcess.h"

#include "Support/GroupUsers.h"
#include "WindowCapture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

extern char** environ;

namespace EndToEnd
{
namespace
{
std::string ReadAll(const std::filesystem::path& Path)
{
    std::ifstream Stream(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Environment(const std::filesystem::path& AppData, const std::string& Display)
{
    std::vector<std::string> Result;
    for (char** Entry = environ; *Entry; ++Entry)
    {
        const std::string_view Name(*Entry);
        const bool bReplaced = Name.starts_with("APPDATA=") || (!Display.empty() && Name.starts_with("DISPLAY="));
        if (!bReplaced && !Name.starts_with("TALOX_FRAME_PERIOD_MS="))
        {
            Result.emplace_back(*Entry);
        }
    }
    // No frame period is given: Xvfb reports no refresh rate, and the game
    // must run at its own period for an unknown one.
    Result.push_back("APPDATA=" + AppData.string());
    if (!Display.empty())
    {
        Result.push_back("DISPLAY=" + Display);
    }
    return Result;
}

std::string Trimmed(std::string Text)
{
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r'))
    {
        Text.pop_back();
    }
    return Text;
}
} // namespace

std::string CommandOutput(const std::string& Command)
{
    std::string Output;
    if (FILE* Pipe = popen(Command.c_str(), "r"))
    {
        char Buffer[256];
        while (std::fgets(Buffer, sizeof(Buffer), Pipe))
        {
            Output += Buffer;
        }
        pclose(Pipe);
    }
    return Output;
}

bool CentrePointer()
{
    const std::string Size = CommandOutput("xdotool getdisplaygeometry 2>/dev/null");
    int Width = 0;
    int Height = 0;
    if (std::sscanf(Size.c_str(), "%d %d", &Width, &Height) != 2)
    {
        return false;
    }
    const std::string Command = "xdotool mousemove " + std::to_string(Width / 2) + " " + std::to_string(Height / 2);
    return std::system(Command.c_str()) == 0;
}

FGameProcess::FGameProcess(const std::filesystem::path& InScratch, const std::filesystem::path& AppData,
                           const std::vector<std::string>& Arguments, const std::vector<std::string>& Launcher,
                           const std::string& InDisplay)
    : Scratch(InScratch), Display(InDisplay)
{
    if (const std::optional<uid_t> User = Fixture::UserOfLauncher(Launcher))
    {
        Access.emplace(Display, *User);
        if (!Access->Refusal().empty())
        {
            std::printf("user %u may not use the game's display: %s\n", unsigned(*User), Access->Refusal().c_str());
        }
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, (Scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, (Scratch / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> Argv = Launcher;
    Argv.emplace_back(TALOX_PROGRAM);
    Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> ArgvPointers;
    for (std::string& Argument : Argv)
    {
        ArgvPointers.push_back(Argument.data());
    }
    ArgvPointers.push_back(nullptr);
    std::vector<std::string> Env = Environment(AppData, Display);
    std::vector<char*> EnvPointers;
    for (std::string& Entry : Env)
    {
        EnvPointers.push_back(Entry.data());
    }
    EnvPointers.push_back(nullptr);
    if (posix_spawnp(&Child, Argv.front().c_str(), &Actions, nullptr, ArgvPointers.data(), EnvPointers.data()) != 0)
    {
        Child = -1;
    }
    posix_spawn_file_actions_destroy(&Actions);
}

FGameProcess::~FGameProcess()
{
    if (Child > 0 && !bReaped)
    {
        kill(Child, SIGKILL);
        waitpid(Child, nullptr, 0);
    }
}

std::string FGameProcess::WaitForWindow(std::chrono::seconds Limit)
{
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (std::chrono::steady_clock::now() < End && Child > 0)
    {
        // xdotool ORs its conditions unless told otherwise: without --all any
        // window named Talox would do, another player's included.
        const std::string Id =
            Trimmed(CommandOutput(Xdotool() + "search --all --onlyvisible --pid " + std::to_string(Child) +
                                  " --name '^Talox$' 2>/dev/null | head -n 1"));
        if (!Id.empty())
        {
            return Id;
        }
        if (waitpid(Child, nullptr, WNOHANG) == Child)
        {
            bReaped = true;
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

bool FGameProcess::WaitForOutput(const std::string& Text, std::chrono::seconds Limit)
{
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (std::chrono::steady_clock::now() < End)
    {
        if (Output().find(Text) != std::string::npos)
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

namespace
{
// Without a window manager nothing raises a window or hands it the focus,
// and every window opens at the same place: a click lands on whichever
// window is on top, and a covered window has no picture (Xvfb keeps no
// backing store), so the window is raised and focused first.
std::string BringForward(const std::string& Xdotool, const std::string& WindowId)
{
    return Xdotool + "windowraise " + WindowId + " windowfocus --sync " + WindowId;
}

std::string PointAt(const std::string& Xdotool, const std::string& WindowId, int X, int Y)
{
    return BringForward(Xdotool, WindowId) + " mousemove --window " + WindowId + " " + std::to_string(X * 2 + 1) + " " +
           std::to_string(Y * 2 + 1);
}
} // namespace

std::string FGameProcess::Xdotool() const
{
    return Display.empty() ? "xdotool " : "DISPLAY=" + Display + " xdotool ";
}

bool FGameProcess::Tap(const std::string& WindowId, const std::string& Key)
{
    // The key is held for a few frames so that a frame loop cannot miss it.
    const std::string Command = BringForward(Xdotool(), WindowId) + " keydown " + Key + " sleep 0.15 keyup " + Key;
    return std::system(Command.c_str()) == 0;
}

bool FGameProcess::Hold(const std::string& WindowId, const std::string& Key, std::chrono::milliseconds Time)
{
    const std::string Seconds = std::to_string(double(Time.count()) / 1000.0);
    const std::string Command =
        BringForward(Xdotool(), WindowId) + " keydown " + Key + " sleep " + Seconds + " keyup " + Key;
    return std::system(Command.c_str()) == 0;
}

bool FGameProcess::Click(const std::string& WindowId, int X, int Y)
{
    // The button comes up at once: the game reads a press and release
    // between two frames as a click, and the button is up again before the
    // page that the click opens starts. The key capture takes nothing until
    // every button is let go, which it then sees in its first frame.
    const std::string Command = PointAt(Xdotool(), WindowId, X, Y) + " sleep 0.3 mousedown 1 mouseup 1";
    return std::system(Command.c_str()) == 0;
}

bool FGameProcess::Point(const std::string& WindowId, int X, int Y)
{
    return std::system(PointAt(Xdotool(), WindowId, X, Y).c_str()) == 0;
}

bool FGameProcess::HoldButton(const std::string& WindowId, int X, int Y)
{
    return std::system((PointAt(Xdotool(), WindowId, X, Y) + " sleep 0.3 mousedown 1").c_str()) == 0;
}

bool FGameProcess::ReleaseButton()
{
    return std::system("xdotool mouseup 1") == 0;
}

bool FGameProcess::HoldKey(const std::string& WindowId, const std::string& Key)
{
    return std::system((BringForward(Xdotool(), WindowId) + " keydown " + Key).c_str()) == 0;
}

bool FGameProcess::ReleaseKey(const std::string& Key)
{
    return std::system(("xdotool keyup " + Key).c_str()) == 0;
}

std::vector<uint8_t> FGameProcess::Picture(const std::string& WindowId, int Width, int Height)
{
    return Picture(WindowId, Width, Height, {0, 0, Width, Height});
}

std::vector<uint8_t> FGameProcess::Picture(const std::string& WindowId, int Width, int Height, FScreenPart Part)
{
    // A game that has lost the focus holds its frames back, and a window
    // brought forward shows its content once the game presents its next
    // frame. One that kept the focus is on top of a display of its own game
    // and shows each frame as it comes.
    if (!HasInputFocus(Display, WindowId) &&
        std::system((BringForward(Xdotool(), WindowId) + " sleep 0.3").c_str()) != 0)
    {
        return {};
    }
    // Area averaging keeps the small picture steady against single pixels.
    return CaptureWindowPart(Display, WindowId, Width, Height, Part);
}

std::vector<uint8_t> FGameProcess::WaitForPicture(const std::string& WindowId, int Width, int Height,
                                                  const std::function<bool(const std::vector<uint8_t>&)>& Accept,
                                                  std::chrono::seconds Limit)
{
    return WaitForPicture(WindowId, Width, Height, {0, 0, Width, Height}, Accept, Limit);
}

std::vector<uint8_t> FGameProcess::WaitForPicture(const std::string& WindowId, int Width, int Height, FScreenPart Part,
                                                  const std::function<bool(const std::vector<uint8_t>&)>& Accept,
                                                  std::chrono::seconds Limit)
{
    const auto End = std::chrono::steady_clock::now() + Limit;
    std::vector<uint8_t> Rgb;
    do
    {
        Rgb = Picture(WindowId, Width, Height, Part);
        if (!Rgb.empty() && Accept(Rgb))
        {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < End);
    return Rgb;
}

std::optional<int> FGameProcess::Wait(std::chrono::seconds Limit)
{
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (Child > 0 && !bReaped)
    {
        int Status = 0;
        if (waitpid(Child, &Status, WNOHANG) == Child)
        {
            bReaped = true;
            return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
        }
        if (std::chrono::steady_clock::now() >= End)
        {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

std::string FGameProcess::Output() const
{
    return ReadAll(Scratch / "out");
}

std::string FGameProcess::Error() const
{
    return ReadAll(Scratch / "err");
}
} // namespace EndToEnd
