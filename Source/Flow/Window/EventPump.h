#pragma once

// The per-frame event pump that every loop of the game calls: window events,
// the overlay hook, the full-screen keys, the input state, and the wait while
// the window is inactive (the whole game stands still, or only the sound
// pauses while a co-op link is open).

#include "Platform/Input/InputBackend.h"

#include <functional>

struct FPumpState
{
    // Called once per pump while set; true asks the running overlay to end.
    std::function<bool()> PumpPollHook;
    bool bPumpAbort = false;
    bool bCoopLinkOpen = false;
    bool bFullscreenKeyHeld = false;
    bool bCursorSetupPending = true;
    bool bWindowEverFocused = false;
    bool bAudioPausedByPump = false;
    // Where the window returns to from full screen; start-up creates the
    // window with this size.
    FWindowRect SavedWindowRect{0, 0, 1280, 960};
};

extern FPumpState PumpState;

// Restores the pump state when it leaves scope (tests).
class FScopedPumpState
{
public:
    FScopedPumpState();
    ~FScopedPumpState();
    FScopedPumpState(const FScopedPumpState&) = delete;
    FScopedPumpState& operator=(const FScopedPumpState&) = delete;

private:
    FPumpState Saved;
};

void PumpEvents(FInputBackend& Backend);

// Whether the game should wait for the window: iconified, or lost the focus
// it once had. A closing window never waits.
bool ShouldPauseForWindow(FInputBackend& Backend);
