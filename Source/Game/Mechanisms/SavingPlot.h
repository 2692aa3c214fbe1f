#pragma once

// Saving plots: a saving zone on the floor with a plot object standing on
// it. A player who stays on the zone for 5.5 seconds pays the plot's price
// and the game is saved; leaving earlier cancels it.
//
// The save itself belongs to the caller: when UpdateSavingPlots returns true
// the level step writes a numbered session with a thumbnail of the screen.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FMessageList;
struct FLevel;
struct FMotionState;
struct FPlacedObject;
struct FPlayerState;

struct FSavingPlot
{
    // The placed object whose class has "Saving-zone".
    uint64_t ZoneIndex = 0;
    // The plot object standing at exactly the zone's position.
    std::optional<uint64_t> PlotIndex;
};

// One player's saving in progress, kept for the whole level.
struct FSavingState
{
    // On a zone with a plot at the last step.
    bool bOnZone = false;
    // Clock time of the arrival there.
    int32_t StartTime = 0;
    // Saved, or refused, during this stay.
    bool bDone = false;
    std::optional<uint64_t> Plot;
};

std::vector<FSavingPlot> ParseSavingPlots(const FLevel& Level);

// Once per step with the game clock, which stops while the game is paused.
// True in the one step in which the game is to be saved; the price is
// already paid then.
bool UpdateSavingPlots(FSavingState& State, std::span<const FSavingPlot> Plots, const FLevel& Level,
                       const FMotionState& Motion, float Radius, FPlayerState& Player, FMessageList& Messages,
                       int32_t ClockMs, std::string_view PlayerName);

// Above the plot; replaces the previous saving message there.
void ShowSavingMessage(FMessageList& Messages, const FPlacedObject& Plot, std::string Text, uint32_t LifeMs);
