#include "Flow/Window/EventPump.h"

#include "Flow/Input/InputState.h"
#include "Flow/Window/Fullscreen.h"
#include "Services/GameClock.h"
#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/Mixer/Mixer.h"

#include <mutex>

FPumpState PumpState;

FScopedPumpState::FScopedPumpState() : Saved(PumpState) {}

FScopedPumpState::~FScopedPumpState()
{
    PumpState = Saved;
}

namespace
{
void SetSoundPaused(bool bPaused)
{
    if (Sound::gMixer)
    {
        std::lock_guard Lock(Sound::gMixer->Mutex);
        Sound::gMixer->bPaused = bPaused;
    }
}

bool FullscreenKeysDown(FInputBackend& Backend)
{
    const bool bAlt = Backend.IsKeyDown(GLFW_KEY_LEFT_ALT) || Backend.IsKeyDown(GLFW_KEY_RIGHT_ALT);
    const bool bEnter = Backend.IsKeyDown(GLFW_KEY_ENTER) || Backend.IsKeyDown(GLFW_KEY_KP_ENTER);
    return Backend.IsKeyDown(GLFW_KEY_F11) || (bAlt && bEnter);
}

void PollInto(FInputBackend& Backend, bool bWait)
{
    FPolledEvents Events;
    if (bWait)
    {
        Backend.WaitEvents(Events);
    }
    else
    {
        Backend.PollEvents(Events);
    }
    for (const FCursorPosition& Step : Events.Scrolls)
    {
        OnScroll(Step.X, Step.Y);
    }
    InputState.TypedCharacters += Events.Characters;
}

// Blocks until the window is usable again; the game clock leaves the wait out.
void WaitForActiveWindow(FInputBackend& Backend)
{
    PumpState.bCursorSetupPending = true;
    FreezeGameClock();
    SetSoundPaused(true);
    for (;;)
    {
        const FWindowStatus Status = Backend.GetWindowStatus();
        if (Status.bShouldClose)
        {
            break;
        }
        if (!Status.bIconified && (!PumpState.bWindowEverFocused || Status.bFocused))
        {
            break;
        }
        PollInto(Backend, true);
    }
    SetSoundPaused(false);
    ThawGameClock();
}

void SetUpCursor(FInputBackend& Backend)
{
    const bool bFullscreen = Backend.GetWindowStatus().FullscreenMonitor.has_value();
    Backend.HideSystemCursor(bFullscreen);
    PumpState.bCursorSetupPending = false;
}
} // namespace

bool ShouldPauseForWindow(FInputBackend& Backend)
{
    const FWindowStatus Status = Backend.GetWindowStatus();
    if (Status.bShouldClose)
    {
        return false;
    }
    if (Status.bIconified)
    {
        return true;
    }
    return PumpState.bWindowEverFocused && !Status.bFocused;
}

void PumpEvents(FInputBackend& Backend)
{
    // Characters belong to the pump that delivered them.
    InputState.TypedCharacters.clear();
    PollInto(Backend, false);
    if (PumpState.PumpPollHook && !PumpState.bPumpAbort)
    {
        PumpState.bPumpAbort = PumpState.PumpPollHook();
    }
    const bool bFullscreenKeys = FullscreenKeysDown(Backend);
    if (bFullscreenKeys && !PumpState.bFullscreenKeyHeld)
    {
        SetFullscreen(Backend, !Backend.GetWindowStatus().FullscreenMonitor.has_value());
    }
    PumpState.bFullscreenKeyHeld = bFullscreenKeys;

    RefreshInputState(Backend, static_cast<uint32_t>(GameClockMs()));
    PumpState.bWindowEverFocused = PumpState.bWindowEverFocused || Backend.GetWindowStatus().bFocused;

    // The focus is read live from the window system and may go between two
    // reads: one answer decides both cases, or a co-op game that lost its
    // focus just after the first read would be held in the wait below.
    const bool bShouldPause = ShouldPauseForWindow(Backend);
    if (PumpState.bCoopLinkOpen && bShouldPause)
    {
        // The co-op session must keep running: only the sound waits.
        PumpState.bCursorSetupPending = true;
        if (!PumpState.bAudioPausedByPump)
        {
            SetSoundPaused(true);
        }
        PumpState.bAudioPausedByPump = true;
        return;
    }
    if (PumpState.bAudioPausedByPump)
    {
        SetSoundPaused(false);
    }
    PumpState.bAudioPausedByPump = false;

    if (bShouldPause)
    {
        WaitForActiveWindow(Backend);
        return;
    }
    if (PumpState.bCursorSetupPending)
    {
        SetUpCursor(Backend);
    }
}
