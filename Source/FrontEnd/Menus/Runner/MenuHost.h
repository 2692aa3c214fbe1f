#pragma once

// What the menu loops need of the window, the input devices, the clocks and
// the sound: one frame's input as plain values, and a few calls back. The
// game fills it from GLFW and the event pump; tests fill it from a script.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The keys the menus read, held or not at one moment.
struct FMenuKeys
{
    bool bEscape = false;
    bool bBackspace = false;
    bool bSpace = false;
    // Both Enter keys read as released while either Alt key is down: Alt+Enter
    // switches full screen and must not choose.
    bool bEnter = false;
    bool bKeypadEnter = false;
    bool bUp = false;
    bool bDown = false;
    bool bLeft = false;
    bool bRight = false;
    bool bDelete = false;
    bool bHome = false;
    bool bEnd = false;
    bool bMouseLeft = false;
};

// What the menus read of the gamepad.
struct FMenuPad
{
    bool bUp = false;
    bool bDown = false;
    bool bLeft = false;
    bool bRight = false;
    bool bA = false;
    bool bB = false;
    float StickX = 0;
    float StickY = 0;
};

struct FMenuFrameInput
{
    bool bShouldClose = false;
    // The overlay hook of the event pump asks the page to give up.
    bool bAbort = false;
    // Any key, mouse button or gamepad button pressed since the last frame.
    bool bAnyNewInput = false;
    FMenuKeys Keys;
    // The keys and the left button that went down since the last frame, held
    // now or not. A page that opens reads what is held then, and a tap that
    // ended the page before it may still read as held: pressed anew within
    // the next slow frame, the key would never seem to go down.
    FMenuKeys WentDown;
    // The pointer on the 640 x 480 virtual screen.
    int32_t CursorX = 0;
    int32_t CursorY = 0;
    FMenuPad Pad;
    FMenuPad PreviousPad;
    // The gamepad Menu action went down this frame.
    bool bPadMenu = false;
    // Code points typed since the last frame, in order.
    std::u32string Typed;
    // The game clock.
    int64_t NowMs = 0;
};

struct FMenuHost
{
    // Runs the event pump once (a new frame of input).
    std::function<void()> Pump;
    // The input as it stands now, without pumping.
    std::function<FMenuFrameInput()> Read;
    // Moves the OS pointer to a virtual-screen point.
    std::function<void(int32_t, int32_t)> SetCursor;
    // Plays a menu sound (a sample name) at a pan; may be empty (silence).
    std::function<void(std::string_view, int32_t)> PlaySound;
    // The length of an update step.
    uint32_t FramePeriodMs = 16;
    // Set by the input layer when the gamepad was used; cleared here when the
    // pointer moves. May be null.
    bool* bGamepadActivityMenus = nullptr;
};
