/*
 * The GLFW callbacks of one window write into an event store that they reach through the window's
 * user pointer. Each poll or wait lets GLFW run those callbacks; MoveEventsInto then hands over
 * the scrolls and characters and turns the presses gathered since the previous poll into the
 * in-poll sets. The query functions read those sets until the next poll. A key or button counts as
 * held when GLFW reports it down or a press arrived in the last poll. Every lambda of the returned
 * back end shares the store, and the last copy to go detaches it from the window and frees the
 * cursor.
 */
#include "Platform/Input/InputBackend.h"

#include <bitset>
#include <memory>
#include <optional>
#include <utility>

namespace
{
using FKeyBits = std::bitset<GLFW_KEY_LAST + 1>;
using FButtonBits = std::bitset<GLFW_MOUSE_BUTTON_LAST + 1>;

// Events that GLFW's callbacks deliver between two polls of one window.
struct FGlfwWindowEvents
{
    // Emptied by each MoveEventsInto after its contents are handed out.
    FPolledEvents Pending;
    // Keys and buttons that went down since the last poll, and those that
    // went down during it. A slow frame (a software renderer, a loaded
    // machine) can take longer than a quick tap: a key pressed and released
    // within one poll still reads as held until the next poll.
    FKeyBits KeysWentDown;
    // Replaced whole at each poll, so a press is seen during exactly one poll.
    FKeyBits KeysDownInPoll;
    FButtonBits ButtonsWentDown;
    FButtonBits ButtonsDownInPoll;
    // The pointer as the window's events last placed it, and where it stood
    // when a button first went down during a poll. The player may move on
    // before a slow frame polls: the click acts where it was made, so the
    // pointer reads there until the next poll.
    FCursorPosition EventCursor;
    // Holds the position of the first press since the last poll; later presses before that poll
    // leave it as it is.
    std::optional<FCursorPosition> PressCursor;
    std::optional<FCursorPosition> PressCursorInPoll;
    // Made on the first hide and destroyed by the store's deleter.
    GLFWcursor* TransparentCursor = nullptr;
};

// Null before the store is installed and after its deleter detached it, so every callback checks
// the result.
FGlfwWindowEvents* EventsOf(GLFWwindow* Window)
{
    return static_cast<FGlfwWindowEvents*>(glfwGetWindowUserPointer(Window));
}

void OnGlfwScroll(GLFWwindow* Window, double XOffset, double YOffset)
{
    if (FGlfwWindowEvents* Events = EventsOf(Window))
    {
        Events->Pending.Scrolls.push_back({XOffset, YOffset});
    }
}

void OnGlfwCharacter(GLFWwindow* Window, unsigned int CodePoint)
{
    if (FGlfwWindowEvents* Events = EventsOf(Window))
    {
        Events->Pending.Characters.push_back(static_cast<char32_t>(CodePoint));
    }
}

void OnGlfwKey(GLFWwindow* Window, int Key, int /*Scancode*/, int Action, int /*Mods*/)
{
    FGlfwWindowEvents* Events = EventsOf(Window);
    // Only presses are recorded; releases and repeats are ignored. The range check drops
    // GLFW_KEY_UNKNOWN (-1), which would not index the bitset.
    if (Events && Action == GLFW_PRESS && Key >= 0 && Key <= GLFW_KEY_LAST)
    {
        Events->KeysWentDown.set(static_cast<size_t>(Key));
    }
}

void OnGlfwMouseButton(GLFWwindow* Window, int Button, int Action, int /*Mods*/)
{
    FGlfwWindowEvents* Events = EventsOf(Window);
    if (Events && Action == GLFW_PRESS && Button >= 0 && Button <= GLFW_MOUSE_BUTTON_LAST)
    {
        Events->ButtonsWentDown.set(static_cast<size_t>(Button));
        // For example, a press at (100,50), a move, and a second press at (300,80) before the poll
        // leave the reading at (100,50).
        if (!Events->PressCursor)
        {
            Events->PressCursor = Events->EventCursor;
        }
    }
}

void OnGlfwCursorPos(GLFWwindow* Window, double X, double Y)
{
    if (FGlfwWindowEvents* Events = EventsOf(Window))
    {
        Events->EventCursor = {X, Y};
    }
}

void MoveEventsInto(FGlfwWindowEvents& Events, FPolledEvents& Out)
{
    Out.Scrolls.insert(Out.Scrolls.end(), Events.Pending.Scrolls.begin(), Events.Pending.Scrolls.end());
    // Events are appended, so the caller's lists keep whatever was already in them.
    Out.Characters += Events.Pending.Characters;
    Events.Pending = {};
    // exchange both publishes the presses and empties the sets for the next round of callbacks.
    Events.KeysDownInPoll = std::exchange(Events.KeysWentDown, {});
    Events.ButtonsDownInPoll = std::exchange(Events.ButtonsWentDown, {});
    Events.PressCursorInPoll = std::exchange(Events.PressCursor, std::nullopt);
}

std::optional<GLFWgamepadstate> ReadFirstGamepad()
{
    // Slots are tried in order, and the first one with a gamepad mapping whose state could be read
    // wins.
    for (int Joystick = GLFW_JOYSTICK_1; Joystick <= GLFW_JOYSTICK_LAST; ++Joystick)
    {
        GLFWgamepadstate State{};
        if (glfwJoystickPresent(Joystick) && glfwJoystickIsGamepad(Joystick) && glfwGetGamepadState(Joystick, &State))
        {
            return State;
        }
    }
    return std::nullopt;
}

std::vector<FMonitorInfo> ListGlfwMonitors()
{
    int Count = 0;
    GLFWmonitor** Monitors = glfwGetMonitors(&Count);
    std::vector<FMonitorInfo> Result;
    // glfwGetMonitors may return null, in which case the list is empty.
    for (int Index = 0; Monitors && Index < Count; ++Index)
    {
        FMonitorInfo Info;
        glfwGetMonitorPos(Monitors[Index], &Info.X, &Info.Y);
        // Without a video mode, Width and Height stay empty and RefreshRate stays 0.
        if (const GLFWvidmode* Mode = glfwGetVideoMode(Monitors[Index]))
        {
            Info.Width = Mode->width;
            Info.Height = Mode->height;
            Info.RefreshRate = Mode->refreshRate;
        }
        Result.push_back(Info);
    }
    return Result;
}

std::optional<size_t> MonitorIndex(GLFWmonitor* Monitor)
{
    int Count = 0;
    GLFWmonitor** Monitors = glfwGetMonitors(&Count);
    for (int Index = 0; Monitor && Monitors && Index < Count; ++Index)
    {
        if (Monitors[Index] == Monitor)
        {
            return static_cast<size_t>(Index);
        }
    }
    return std::nullopt;
}

FWindowStatus ReadWindowStatus(GLFWwindow* Window)
{
    FWindowStatus Status;
    Status.bShouldClose = glfwWindowShouldClose(Window) != 0;
    Status.bIconified = glfwGetWindowAttrib(Window, GLFW_ICONIFIED) != 0;
    Status.bFocused = glfwGetWindowAttrib(Window, GLFW_FOCUSED) != 0;
    glfwGetWindowPos(Window, &Status.Rect.X, &Status.Rect.Y);
    glfwGetWindowSize(Window, &Status.Rect.Width, &Status.Rect.Height);
    if (GLFWmonitor* Monitor = glfwGetWindowMonitor(Window))
    {
        // A monitor that vanished from the list still counts as full screen.
        Status.FullscreenMonitor = MonitorIndex(Monitor).value_or(0);
    }
    return Status;
}

void PlaceGlfwWindow(GLFWwindow* Window, std::optional<size_t> Monitor, FWindowRect Windowed)
{
    if (!Monitor)
    {
        // GLFW_DONT_CARE as the refresh rate is what GLFW takes for a windowed placement.
        glfwSetWindowMonitor(Window, nullptr, Windowed.X, Windowed.Y, Windowed.Width, Windowed.Height, GLFW_DONT_CARE);
        return;
    }
    int Count = 0;
    GLFWmonitor** Monitors = glfwGetMonitors(&Count);
    // An index past the current list is ignored and the window stays where it is.
    if (!Monitors || *Monitor >= static_cast<size_t>(Count))
    {
        return;
    }
    GLFWmonitor* Target = Monitors[*Monitor];
    if (const GLFWvidmode* Mode = glfwGetVideoMode(Target))
    {
        glfwSetWindowMonitor(Window, Target, 0, 0, Mode->width, Mode->height, Mode->refreshRate);
    }
}

bool HideGlfwCursor(GLFWwindow* Window, FGlfwWindowEvents& Events, bool bConfined)
{
    if (!Events.TransparentCursor)
    {
        // A single fully transparent 1x1 pixel serves as the invisible cursor.
        unsigned char Pixel[4] = {0, 0, 0, 0};
        const GLFWimage Image{1, 1, Pixel};
        Events.TransparentCursor = glfwCreateCursor(&Image, 0, 0);
    }
    // Normal mode comes first, so an unconfined call also releases an earlier capture.
    glfwSetInputMode(Window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    if (bConfined)
    {
        glfwSetInputMode(Window, GLFW_CURSOR, GLFW_CURSOR_CAPTURED);
    }
    // If creation failed this passes null, which gives the window GLFW's default cursor.
    glfwSetCursor(Window, Events.TransparentCursor);
    return Events.TransparentCursor != nullptr;
}
} // namespace

FInputBackend MakeGlfwInputBackend(GLFWwindow* Window)
{
    // The event store lives as long as the last copy of the back end; the
    // window's callbacks reach it through the user pointer.
    std::shared_ptr<FGlfwWindowEvents> Events(new FGlfwWindowEvents,
                                              [Window](FGlfwWindowEvents* Store)
                                              {
                                                  // The pointer is cleared only when it still names
                                                  // this store, so a newer back end made for the same
                                                  // window keeps its own.
                                                  if (glfwGetWindowUserPointer(Window) == Store)
                                                  {
                                                      glfwSetWindowUserPointer(Window, nullptr);
                                                  }
                                                  if (Store->TransparentCursor)
                                                  {
                                                      glfwDestroyCursor(Store->TransparentCursor);
                                                  }
                                                  delete Store;
                                              });
    // Seeding the position means a press before any motion event still has a place to record.
    glfwGetCursorPos(Window, &Events->EventCursor.X, &Events->EventCursor.Y);
    // The user pointer is set before the callbacks, so none of them runs without the store.
    glfwSetWindowUserPointer(Window, Events.get());
    glfwSetCursorPosCallback(Window, OnGlfwCursorPos);
    glfwSetScrollCallback(Window, OnGlfwScroll);
    glfwSetCharCallback(Window, OnGlfwCharacter);
    glfwSetKeyCallback(Window, OnGlfwKey);
    glfwSetMouseButtonCallback(Window, OnGlfwMouseButton);

    FInputBackend Backend;
    Backend.PollEvents = [Events](FPolledEvents& Out)
    {
        glfwPollEvents();
        MoveEventsInto(*Events, Out);
    };
    Backend.WaitEvents = [Events](FPolledEvents& Out)
    {
        glfwWaitEvents();
        MoveEventsInto(*Events, Out);
    };
    Backend.IsKeyDown = [Window, Events](int32_t Key)
    {
        // Codes below GLFW_KEY_SPACE, the lowest named key, are refused before GLFW or the bitset
        // sees them.
        return Key >= GLFW_KEY_SPACE && Key <= GLFW_KEY_LAST &&
               (glfwGetKey(Window, Key) == GLFW_PRESS || Events->KeysDownInPoll.test(static_cast<size_t>(Key)));
    };
    Backend.IsMouseButtonDown = [Window, Events](int32_t Button)
    {
        return Button >= GLFW_MOUSE_BUTTON_1 && Button <= GLFW_MOUSE_BUTTON_LAST &&
               (glfwGetMouseButton(Window, Button) == GLFW_PRESS ||
                Events->ButtonsDownInPoll.test(static_cast<size_t>(Button)));
    };
    Backend.KeyWentDown = [Events](int32_t Key)
    { return Key >= GLFW_KEY_SPACE && Key <= GLFW_KEY_LAST && Events->KeysDownInPoll.test(static_cast<size_t>(Key)); };
    Backend.MouseButtonWentDown = [Events](int32_t Button)
    {
        return Button >= GLFW_MOUSE_BUTTON_1 && Button <= GLFW_MOUSE_BUTTON_LAST &&
               Events->ButtonsDownInPoll.test(static_cast<size_t>(Button));
    };
    Backend.GetCursorPosition = [Window, Events]()
    {
        FCursorPosition Position;
        glfwGetCursorPos(Window, &Position.X, &Position.Y);
        // From a poll that delivered a press until the next poll, the press position overrides the
        // live one.
        return Events->PressCursorInPoll.value_or(Position);
    };
    Backend.SetCursorPosition = [Window, Events](FCursorPosition Position)
    {
        glfwSetCursorPos(Window, Position.X, Position.Y);
        // The window is not told of a move to where the game put the pointer.
        Events->EventCursor = Position;
        // The reset lets the game's own move win over a press position recorded earlier.
        Events->PressCursorInPoll.reset();
    };
    Backend.ReadGamepad = ReadFirstGamepad;
    Backend.GetWindowStatus = [Window]() { return ReadWindowStatus(Window); };
    Backend.ListMonitors = ListGlfwMonitors;
    Backend.PlaceWindow = [Window](std::optional<size_t> Monitor, FWindowRect Windowed)
    { PlaceGlfwWindow(Window, Monitor, Windowed); };
    // GLFW reports Wayland as its platform when it runs there, and windows cannot be placed on it.
    Backend.CanPositionWindows = []() { return glfwGetPlatform() != GLFW_PLATFORM_WAYLAND; };
    Backend.HideSystemCursor = [Window, Events](bool bConfined) { return HideGlfwCursor(Window, *Events, bConfined); };
    return Backend;
}
