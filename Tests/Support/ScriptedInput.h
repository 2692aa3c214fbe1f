#pragma once

// An input back end driven by a script instead of a person: a window with its
// keys, mouse, scroll, typed characters and gamepad, changed frame by frame.
// Each poll of the window (one per event pump) first applies the next queued
// frame, so a test writes down what the player does on each frame and runs
// the game's loop over it. The back end records what the game did to the
// window (cursor moves, full-screen switches, cursor hiding).

#include "Platform/Input/InputBackend.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct FScriptedInputState
{
    std::set<int32_t> Keys;
    std::set<int32_t> MouseButtons;
    // Pressed and let go again before the next poll: that poll reads them as
    // held, as a window does with so quick a tap, and the one after does not.
    std::set<int32_t> TappedKeys;
    std::set<int32_t> TappedButtons;
    // Held at the last poll, and gone down since the poll before it.
    std::set<int32_t> KeysAtPoll;
    std::set<int32_t> ButtonsAtPoll;
    std::set<int32_t> KeysWentDown;
    std::set<int32_t> ButtonsWentDown;
    FCursorPosition Cursor;
    std::optional<GLFWgamepadstate> Gamepad;
    FWindowStatus Window{false, false, true, {0, 0, 1280, 960}, std::nullopt};
    std::vector<FMonitorInfo> Monitors{{0, 0, 1920, 1080, 60}};
    bool bCanPositionWindows = true;
    bool bCursorCanHide = true;
    // Events waiting for the next poll.
    FPolledEvents Pending;

    // What the game did.
    int32_t Polls = 0;
    int32_t Waits = 0;
    std::vector<FCursorPosition> CursorMoves;
    std::vector<std::optional<size_t>> Placements;
    std::vector<bool> CursorHides;
};

using FScriptedFrame = std::function<void(FScriptedInputState&)>;

class FScriptedInput
{
public:
    FScriptedInput();

    // The back end to hand to the game; it shares this script's state.
    FInputBackend& Backend() { return InputBackend; }

    FScriptedInputState& State() { return *Shared; }

    // Frames applied one per poll or wait, in order. When a wait finds no
    // frame left, the window is closed so that no loop waits for ever.
    void QueueFrame(FScriptedFrame Frame);
    // A frame that changes nothing.
    void QueueIdleFrames(int32_t Count);
    size_t FramesLeft() const;
    // A key or mouse button held for HeldFrames polls, then released at the
    // next one (a press inside one frame would be missed, as with a person).
    void QueueKeyTap(int32_t Key, int32_t HeldFrames = 1);
    void QueueMouseClick(int32_t Button, int32_t HeldFrames = 1);

    // Immediate changes, as if the player did them before the next poll.
    void PressKey(int32_t Key);
    void ReleaseKey(int32_t Key);
    void PressMouseButton(int32_t Button);
    void ReleaseMouseButton(int32_t Button);
    void MoveCursor(double X, double Y);
    void Scroll(double YOffset);
    void Type(std::u32string_view Characters);
    void SetGamepad(std::optional<GLFWgamepadstate> Gamepad);

private:
    std::shared_ptr<FScriptedInputState> Shared;
    std::shared_ptr<std::deque<FScriptedFrame>> Frames;
    FInputBackend InputBackend;
};

// A gamepad with nothing held and sticks centred.
GLFWgamepadstate IdleGamepad();
