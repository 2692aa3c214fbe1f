/*
 * Implements the scripted back end: each FInputBackend callback is a lambda holding shared
 * pointers to one FScriptedInputState and one queue of frames, so the back end handed to the game
 * reads and writes the very state the test changes. Each poll or wait clears the last poll's taps,
 * pops and applies one frame, compares what is held with the previous poll's snapshot to find what
 * went down, then hands pending scrolls and characters to the caller. Direct calls such as
 * PressKey change the state at once and show up at the next poll's comparison.
 */
#include "Support/ScriptedInput.h"

namespace
{
void ApplyNextFrame(FScriptedInputState& State, std::deque<FScriptedFrame>& Frames)
{
    if (!Frames.empty())
    {
        FScriptedFrame Frame = std::move(Frames.front());
        Frames.pop_front();
        // An empty frame, as QueueIdleFrames queues, changes nothing but still uses up one poll.
        if (Frame)
        {
            Frame(State);
        }
    }
}

void HandOver(FScriptedInputState& State, FPolledEvents& Out)
{
    Out.Scrolls.insert(Out.Scrolls.end(), State.Pending.Scrolls.begin(), State.Pending.Scrolls.end());
    Out.Characters += State.Pending.Characters;
    // Cleared so that no scroll or character is handed over twice.
    State.Pending = {};
}

// What went down since the last poll: held now and not then, or tapped.
std::set<int32_t> WentDown(const std::set<int32_t>& Held, const std::set<int32_t>& Before,
                           const std::set<int32_t>& Tapped)
{
    std::set<int32_t> Down = Tapped;
    for (const int32_t Code : Held)
    {
        if (!Before.contains(Code))
        {
            Down.insert(Code);
        }
    }
    return Down;
}

// One poll: the taps of the poll before are over, the next frame applies.
void Poll(FScriptedInputState& State, std::deque<FScriptedFrame>& Frames, FPolledEvents& Out)
{
    // Taps are cleared before the frame applies, so a tap that a frame adds is held for exactly
    // this poll and counts as gone down in it.
    State.TappedKeys.clear();
    State.TappedButtons.clear();
    ApplyNextFrame(State, Frames);
    State.KeysWentDown = WentDown(State.Keys, State.KeysAtPoll, State.TappedKeys);
    State.ButtonsWentDown = WentDown(State.MouseButtons, State.ButtonsAtPoll, State.TappedButtons);
    // Snapshot taken after the comparison: a key held across two polls goes down only at the
    // first.
    State.KeysAtPoll = State.Keys;
    State.ButtonsAtPoll = State.MouseButtons;
    HandOver(State, Out);
}
} // namespace

GLFWgamepadstate IdleGamepad()
{
    return GLFWgamepadstate{};
}

FScriptedInput::FScriptedInput()
    : Shared(std::make_shared<FScriptedInputState>()), Frames(std::make_shared<std::deque<FScriptedFrame>>())
{
    // Copies of the shared pointers are captured, so the lambdas keep state and queue alive even
    // in a copy of the back end that outlives this object.
    auto State = Shared;
    auto Queue = Frames;
    InputBackend.PollEvents = [State, Queue](FPolledEvents& Out)
    {
        ++State->Polls;
        Poll(*State, *Queue, Out);
    };
    InputBackend.WaitEvents = [State, Queue](FPolledEvents& Out)
    {
        ++State->Waits;
        // Checked before the poll, so the wait that applies the last frame leaves the window open
        // and only the wait after it closes it.
        if (Queue->empty())
        {
            // Nothing more will happen: a real window would wait for ever.
            State->Window.bShouldClose = true;
        }
        Poll(*State, *Queue, Out);
    };
    InputBackend.IsKeyDown = [State](int32_t Key)
    { return State->Keys.contains(Key) || State->TappedKeys.contains(Key); };
    InputBackend.IsMouseButtonDown = [State](int32_t Button)
    { return State->MouseButtons.contains(Button) || State->TappedButtons.contains(Button); };
    InputBackend.KeyWentDown = [State](int32_t Key) { return State->KeysWentDown.contains(Key); };
    InputBackend.MouseButtonWentDown = [State](int32_t Button) { return State->ButtonsWentDown.contains(Button); };
    InputBackend.GetCursorPosition = [State]() { return State->Cursor; };
    InputBackend.SetCursorPosition = [State](FCursorPosition Position)
    {
        State->Cursor = Position;
        State->CursorMoves.push_back(Position);
    };
    InputBackend.ReadGamepad = [State]() { return State->Gamepad; };
    InputBackend.GetWindowStatus = [State]() { return State->Window; };
    InputBackend.ListMonitors = [State]() { return State->Monitors; };
    InputBackend.PlaceWindow = [State](std::optional<size_t> Monitor, FWindowRect Windowed)
    {
        State->Placements.push_back(Monitor);
        State->Window.FullscreenMonitor = Monitor;
        // An index past the monitor list is still recorded and set as the full-screen monitor but
        // leaves the rectangle as it was; a monitor with no known size gives width or height 0.
        if (Monitor && *Monitor < State->Monitors.size())
        {
            const FMonitorInfo& Target = State->Monitors[*Monitor];
            State->Window.Rect = {Target.X, Target.Y, Target.Width.value_or(0), Target.Height.value_or(0)};
        }
        else if (!Monitor)
        {
            State->Window.Rect = Windowed;
        }
    };
    InputBackend.CanPositionWindows = [State]() { return State->bCanPositionWindows; };
    InputBackend.HideSystemCursor = [State](bool bConfined)
    {
        State->CursorHides.push_back(bConfined);
        // Recorded whether or not hiding is allowed; the return value says whether it worked.
        return State->bCursorCanHide;
    };
}

void FScriptedInput::QueueFrame(FScriptedFrame Frame)
{
    Frames->push_back(std::move(Frame));
}

void FScriptedInput::QueueIdleFrames(int32_t Count)
{
    for (int32_t Index = 0; Index < Count; ++Index)
    {
        Frames->push_back({});
    }
}

void FScriptedInput::QueueKeyTap(int32_t Key, int32_t HeldFrames)
{
    QueueFrame([Key](FScriptedInputState& State) { State.Keys.insert(Key); });
    // HeldFrames 3 queues press, two idle frames and release: the key is held at three polls and
    // gone at the fourth. Below 1 no idle frame is queued, so the key is still held at one poll.
    QueueIdleFrames(HeldFrames - 1);
    QueueFrame([Key](FScriptedInputState& State) { State.Keys.erase(Key); });
}

void FScriptedInput::QueueMouseClick(int32_t Button, int32_t HeldFrames)
{
    QueueFrame([Button](FScriptedInputState& State) { State.MouseButtons.insert(Button); });
    QueueIdleFrames(HeldFrames - 1);
    QueueFrame([Button](FScriptedInputState& State) { State.MouseButtons.erase(Button); });
}

size_t FScriptedInput::FramesLeft() const
{
    return Frames->size();
}

void FScriptedInput::PressKey(int32_t Key)
{
    Shared->Keys.insert(Key);
}

void FScriptedInput::ReleaseKey(int32_t Key)
{
    Shared->Keys.erase(Key);
}

void FScriptedInput::PressMouseButton(int32_t Button)
{
    Shared->MouseButtons.insert(Button);
}

void FScriptedInput::ReleaseMouseButton(int32_t Button)
{
    Shared->MouseButtons.erase(Button);
}

void FScriptedInput::MoveCursor(double X, double Y)
{
    Shared->Cursor = {X, Y};
}

void FScriptedInput::Scroll(double YOffset)
{
    Shared->Pending.Scrolls.push_back({0.0, YOffset});
}

void FScriptedInput::Type(std::u32string_view Characters)
{
    Shared->Pending.Characters += Characters;
}

void FScriptedInput::SetGamepad(std::optional<GLFWgamepadstate> Gamepad)
{
    Shared->Gamepad = Gamepad;
}
