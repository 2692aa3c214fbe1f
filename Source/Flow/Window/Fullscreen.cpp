/*
 * Moves the window between windowed and full screen. The target monitor is chosen by the window's
 * centre, and the windowed rectangle is kept in PumpState so that leaving full screen puts the
 * window back. Both directions mark the cursor for set-up at the next pump.
 */
#include "Flow/Window/Fullscreen.h"

#include "Flow/Window/EventPump.h"

std::optional<size_t> FindWindowMonitor(const FWindowRect& Window, const std::vector<FMonitorInfo>& Monitors)
{
    if (Monitors.empty())
    {
        return std::nullopt;
    }
    // Sums are done in 64 bits so that X plus half the width cannot overflow. For example, X 100
    // and Width 1280 give a centre of 740.
    const int64_t CentreX = int64_t(Window.X) + Window.Width / 2;
    const int64_t CentreY = int64_t(Window.Y) + Window.Height / 2;
    for (size_t Index = 0; Index < Monitors.size(); ++Index)
    {
        const FMonitorInfo& Monitor = Monitors[Index];
        if (!Monitor.Width || !Monitor.Height)
        {
            continue;
        }
        if (CentreX >= Monitor.X && CentreX < int64_t(Monitor.X) + *Monitor.Width && CentreY >= Monitor.Y &&
            CentreY < int64_t(Monitor.Y) + *Monitor.Height)
        {
            return Index;
        }
    }
    // The fallback is index 0 even when monitor 0 has no video mode. SetFullscreen then gives up.
    return 0;
}

void SetFullscreen(FInputBackend& Backend, bool bOn)
{
    const FWindowStatus Status = Backend.GetWindowStatus();
    // Asking for the state the window is already in does nothing.
    if (Status.FullscreenMonitor.has_value() == bOn)
    {
        return;
    }
    if (bOn)
    {
        const std::vector<FMonitorInfo> Monitors = Backend.ListMonitors();
        const std::optional<size_t> Monitor = FindWindowMonitor(Status.Rect, Monitors);
        // A target monitor without a video mode leaves the window unchanged.
        if (!Monitor || !Monitors[*Monitor].Width)
        {
            return;
        }
        FWindowRect& Saved = PumpState.SavedWindowRect;
        // Where windows cannot be positioned, the saved X and Y keep their earlier values.
        if (Backend.CanPositionWindows())
        {
            Saved.X = Status.Rect.X;
            Saved.Y = Status.Rect.Y;
        }
        Saved.Width = Status.Rect.Width;
        Saved.Height = Status.Rect.Height;
        Backend.PlaceWindow(Monitor, Saved);
    }
    else
    {
        Backend.PlaceWindow(std::nullopt, PumpState.SavedWindowRect);
    }
    PumpState.bCursorSetupPending = true;
}
