#pragma once

// The craft flown onto a saving plot as a player flies it: by what the window
// shows. A loaded machine runs the game slower than real time, and a push of
// Forward then carries the craft less far than the same push on an idle one,
// so the flight looks where the craft stands after each push.

#include "GameProcess.h"
#include "ScreenPictures.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace EndToEnd
{
using FScreenTest = std::function<bool(const FScreen&)>;

struct FScreenSpot
{
    int X = 0;
    int Y = 0;
};

// The middle of the plot's cyan pad and of the craft's white body, where the
// view shows them; nothing where it does not.
std::optional<FScreenSpot> PadSpot(const FScreen& Rgb);
std::optional<FScreenSpot> CraftSpot(const FScreen& Rgb);

// Steers the craft until Done takes a picture of the window or the limit
// passes, and gives the last picture (empty when none could be taken). While
// the craft glides, or while ShowsNote finds the plot's note (the countdown
// of a stay on the zone, or the word that the craft left it), the flight
// waits; a craft at rest away from the zone is turned toward the pad with the
// pointer and pushed on with Forward, the longer the farther it stands.
FScreen FlyOntoSavingPlot(FGameProcess& Process, const std::string& Window, const FScreenTest& ShowsNote,
                          const FScreenTest& Done, std::chrono::seconds Limit);
} // namespace EndToEnd
