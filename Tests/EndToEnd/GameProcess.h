#pragma once

// The Talox program as a player starts it: its own process with a chosen
// environment, its window found and driven through xdotool, its output and
// exit status collected.

#include "DisplayAccess.h"
#include "WindowCapture.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace EndToEnd
{
class FGameProcess
{
public:
    // Starts the program with the arguments; APPDATA names the per-user
    // folder's parent. Output goes to files in Scratch. A launcher (its first
    // word looked up in PATH) starts the program in the same process, as
    // another user, say: the program and its arguments follow its own. The
    // game shows on the X display named (":7"), or on DISPLAY's when none
    // is; its window is driven and read there. A game run as one of the
    // group's users (Support/GroupUsers.h) is let in on that display for
    // as long as the object lives.
    FGameProcess(const std::filesystem::path& Scratch, const std::filesystem::path& AppData,
                 const std::vector<std::string>& Arguments, const std::vector<std::string>& Launcher = {},
                 const std::string& Display = {});
    ~FGameProcess();
    FGameProcess(const FGameProcess&) = delete;
    FGameProcess& operator=(const FGameProcess&) = delete;

    // The id of the process's "Talox" window once it is mapped; empty when
    // none appeared in time.
    std::string WaitForWindow(std::chrono::seconds Limit);
    // True once the standard output holds the text.
    bool WaitForOutput(const std::string& Text, std::chrono::seconds Limit);
    // Gives the window the focus and taps a key (an xdotool key name). An
    // input goes to whatever the game shows when it arrives: the caller waits
    // for the page it is meant for first.
    bool Tap(const std::string& WindowId, const std::string& Key);
    // Gives the window the focus and holds a key down for a while.
    bool Hold(const std::string& WindowId, const std::string& Key, std::chrono::milliseconds Time);
    // Moves the pointer to a point of the 640 x 480 virtual screen (the
    // window is 1280 x 960: two window pixels a unit) and clicks there.
    bool Click(const std::string& WindowId, int X, int Y);
    // Moves the pointer there without a click.
    bool Point(const std::string& WindowId, int X, int Y);
    // Moves the pointer there and holds the left button down until
    // ReleaseButton (which, like ReleaseKey, acts on DISPLAY's display).
    bool HoldButton(const std::string& WindowId, int X, int Y);
    static bool ReleaseButton();
    // Holds a key down (an xdotool key name) until ReleaseKey.
    bool HoldKey(const std::string& WindowId, const std::string& Key);
    static bool ReleaseKey(const std::string& Key);
    // The window's picture scaled down to Width x Height (8-bit RGB rows),
    // read from the X server; empty when it could not be read.
    std::vector<uint8_t> Picture(const std::string& WindowId, int Width, int Height);
    // A part of that picture alone, read from the window pixels under it.
    std::vector<uint8_t> Picture(const std::string& WindowId, int Width, int Height, FScreenPart Part);
    // Takes pictures (of the part) until Accept takes one or the limit
    // passes; the last picture taken, empty when none could be.
    std::vector<uint8_t> WaitForPicture(const std::string& WindowId, int Width, int Height,
                                        const std::function<bool(const std::vector<uint8_t>&)>& Accept,
                                        std::chrono::seconds Limit);
    std::vector<uint8_t> WaitForPicture(const std::string& WindowId, int Width, int Height, FScreenPart Part,
                                        const std::function<bool(const std::vector<uint8_t>&)>& Accept,
                                        std::chrono::seconds Limit);
    // The exit status, or nothing when the process still ran at the limit
    // (it is killed then).
    std::optional<int> Wait(std::chrono::seconds Limit);

    std::string Output() const;
    std::string Error() const;
    pid_t Pid() const { return Child; }

private:
    // xdotool on the game's display, followed by a space.
    std::string Xdotool() const;

    std::filesystem::path Scratch;
    std::string Display;
    std::optional<FDisplayAccess> Access;
    pid_t Child = -1;
    bool bReaped = false;
};

// Runs a shell command for its standard output.
std::string CommandOutput(const std::string& Command);

// Window pictures are compared with references at this size.
inline constexpr int PictureWidth = 160;
inline constexpr int PictureHeight = 120;

// Puts the pointer in the middle of the screen, where a new display has it.
// The display serves every test in turn, and the first frame of a menu
// lights the line under the pointer: each test starts from the same place.
bool CentrePointer();
} // namespace EndToEnd
