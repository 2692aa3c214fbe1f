#pragma once

// Where the game reads its window and input devices from. The game uses GLFW
// (MakeGlfwInputBackend); tests and headless runs put a scripted source in its
// place that feeds keys, mouse, scroll, typed characters and gamepad states
// frame by frame. Every field is a function object so that the two sources
// share one plain struct; an empty function object is never called by the
// game, so a source fills them all. Game code reads keys, buttons and the
// window through it (never through GLFW directly), so that every screen and
// level runs the same under a script.

#include <GLFW/glfw3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Window coordinates in screen units (GLFW's window coordinates).
struct FCursorPosition
{
    double X = 0.0;
    double Y = 0.0;
};

struct FWindowRect
{
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// What the event pump asks of the window each frame.
struct FWindowStatus
{
    bool bShouldClose = false;
    bool bIconified = false;
    bool bFocused = false;
    // Position and size of the client area in screen units.
    FWindowRect Rect;
    // Index into ListMonitors of the monitor the window fills, when full screen.
    std::optional<size_t> FullscreenMonitor;
};

// One connected monitor, in the window system's list order (the first one is
// the primary monitor).
struct FMonitorInfo
{
    int32_t X = 0;
    int32_t Y = 0;
    // The current video mode; absent when the monitor reports none.
    std::optional<int32_t> Width;
    std::optional<int32_t> Height;
    int32_t RefreshRate = 0;
};

// What arrived during one poll besides held states: scroll steps in order
// and typed characters (Unicode code points).
struct FPolledEvents
{
    std::vector<FCursorPosition> Scrolls;
    std::u32string Characters;
};

struct FInputBackend
{
    // Processes pending window events and appends the scroll steps and
    // characters that came with them.
    std::function<void(FPolledEvents&)> PollEvents;
    // Blocks until at least one window event arrived, then processes them.
    std::function<void(FPolledEvents&)> WaitEvents;

    // GLFW key (GLFW_KEY_SPACE .. GLFW_KEY_LAST) held now.
    std::function<bool(int32_t Key)> IsKeyDown;
    // GLFW mouse button 0..7 held now.
    std::function<bool(int32_t Button)> IsMouseButtonDown;
    // The key or button went down during the last poll, though it may be up
    // again, or have been held at the poll before and let go in between.
    std::function<bool(int32_t Key)> KeyWentDown;
    std::function<bool(int32_t Button)> MouseButtonWentDown;
    // The pointer or, from a poll that delivered a button press until the
    // next poll, where it stood at that press.
    std::function<FCursorPosition()> GetCursorPosition;
    std::function<void(FCursorPosition)> SetCursorPosition;

    // The first present joystick slot with a gamepad mapping, read as a
    // gamepad; nothing when there is none.
    std::function<std::optional<GLFWgamepadstate>()> ReadGamepad;

    std::function<FWindowStatus()> GetWindowStatus;
    std::function<std::vector<FMonitorInfo>()> ListMonitors;
    // Full screen on the monitor of that index with its mode's size and
    // refresh rate, or windowed at the given rectangle when Monitor is empty.
    std::function<void(std::optional<size_t> Monitor, FWindowRect Windowed)> PlaceWindow;
    // Whether the window system lets a program place its windows (it does
    // not on Wayland).
    std::function<bool()> CanPositionWindows;
    // Makes the system cursor invisible over the window; with bConfined the
    // cursor also cannot leave it. False when the invisible cursor could not
    // be made (the normal cursor stays; the next call tries again).
    std::function<bool(bool bConfined)> HideSystemCursor;

    // A frame period in ms that stands for the display's, whatever the
    // display reports, so a scripted run steps alike on every machine; 0
    // counts as 1.
    std::optional<uint32_t> FixedFramePeriodMs;
};

// The GLFW source for one window. The window must outlive every copy of the
// returned struct; its GLFW user pointer and its key, mouse button, cursor
// position, scroll and character callbacks are taken over.
FInputBackend MakeGlfwInputBackend(GLFWwindow* Window);
