/*
 * Pairs each saving zone with its plot once per level; each step then checks whether the player
 * stands on a zone and runs the stay countdown there. FSavingState carries the stay across steps.
 * Arrival records the clock, later steps show the seconds left, and after 5.5 s PayAndSave charges
 * the plot's price once. Leaving every zone ends the stay, with a "No Saving." note if nothing was
 * done.
 */
#include "Game/Mechanisms/SavingPlot.h"

#include "Core/Directions.h"
#include "Core/Truncation.h"
#include "Game/Level/Level.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/ClassKeys.h"
#include "Game/State/ItemMessage.h"
#include "Game/State/PlayerState.h"
#include "Game/State/WorldSupport.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"
#include "Resources/Values/ValueParsers.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int64_t SaveAfterMs = 5500;
constexpr uint8_t NeedCashVoice = 15;
constexpr uint8_t GameSavedVoice = 16;

// Returns the first other placed object marked as a saving plot whose X and Y equal the zone's
// exactly, or no plot.
std::optional<uint64_t> FindPlotOn(const FLevel& Level, uint64_t ZoneIndex)
{
    const FPlacedObject& Zone = Level.PlacedObjects[ZoneIndex];
    for (uint64_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        const FPlacedObject& Placed = Level.PlacedObjects[Index];
        if (Index != ZoneIndex && ReadBlockFloat(&Placed.Class, "Saving-plot") != 0.0f && Placed.X == Zone.X &&
            Placed.Y == Zone.Y)
        {
            return Index;
        }
    }
    return std::nullopt;
}

// The gap is the centre distance minus 2, computed in double and then rounded to float. The player
// is on the zone when the gap is at most Radius plus the zone's box size and not exactly 0.
bool IsOnZone(const FPlacedObject& Zone, const FMotionState& Motion, float Radius)
{
    const FVector2 Centre = ScreenToWorld(FVector2{Zone.X, Zone.Y});
    const double DeltaX = static_cast<double>(Centre.X) - Motion.WorldPosition.X;
    const double DeltaY = static_cast<double>(Centre.Y) - Motion.WorldPosition.Y;
    const float Gap = static_cast<float>(std::sqrt(DeltaX * DeltaX + DeltaY * DeltaY) - 2.0);
    return !(Gap > Radius + static_cast<float>(Zone.BoundingBoxSize)) && Gap != 0.0f;
}

// The plot's "Reward" is its price when negative; anything else is free.
int64_t PriceOf(const FPlacedObject& Plot)
{
    // A missing, unparsable, zero or positive reward costs nothing.
    const std::optional<float> Reward = ParseFloat(Plot.Class.Get("Reward"));
    if (!Reward || !(*Reward < 0.0f))
    {
        return 0;
    }
    // Truncation comes before negation: Reward -250.7 gives -250, so the price is 250. The one
    // value that cannot be negated becomes the largest price.
    const int64_t Truncated = TruncateToInt64(*Reward);
    return Truncated == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -Truncated;
}

bool PayAndSave(FPlayerState& Player, const FPlacedObject& Plot, FMessageList& Messages, std::string_view Name)
{
    const int64_t Price = PriceOf(Plot);
    // The price is compared as a float against cash. A refusal also ends this stay's attempt,
    // since bDone is already set.
    if (static_cast<float>(Price) > Player.Cash)
    {
        ShowSavingMessage(Messages, Plot,
                          FormatText("Not enough Cash %s !\n You need %d $\n  to save this game ...", {Name, Price}),
                          5000);
        PlayWorldVoice(NeedCashVoice, 0, 1000, 5000, gVoiceCapture);
        return false;
    }
    Player.Cash -= static_cast<float>(Price);
    ShowSavingMessage(Messages, Plot, std::string(Translate("Saving Completed.")), 3000);
    PlayWorldVoice(GameSavedVoice, 500, 1000, 3000, gVoiceCapture);
    return true;
}

// One step on a zone with a plot: the countdown, then the save once.
bool StayOnPlot(FSavingState& State, const FPlacedObject& Plot, FPlayerState& Player, FMessageList& Messages,
                int32_t ClockMs, std::string_view Name)
{
    // The first step on a zone only records the arrival and clears bDone; the countdown starts on
    // the next step.
    if (!State.bOnZone)
    {
        State.bOnZone = true;
        State.StartTime = ClockMs;
        State.bDone = false;
        return false;
    }
    // Arrival at clock 10000 and a clock of 11200 give Stayed 1200, shown as (6000 - 1200) / 1000
    // = 4 seconds.
    const int64_t Stayed = int64_t{ClockMs} - State.StartTime;
    if (Stayed < SaveAfterMs)
    {
        const int64_t Seconds = (6000 - Stayed) / 1000;
        ShowSavingMessage(Messages, Plot, FormatText("Saving in %d second%s", {Seconds, Seconds > 1 ? "s" : ""}), 500);
        return false;
    }
    // After 5.5 s the save or refusal happens once; later steps on the zone return false until the
    // player leaves.
    if (State.bDone)
    {
        return false;
    }
    State.bDone = true;
    return PayAndSave(Player, Plot, Messages, Name);
}
} // namespace

// Adds one entry per placed object marked Saving-zone, in placement order, with its plot when one
// is found.
std::vector<FSavingPlot> ParseSavingPlots(const FLevel& Level)
{
    std::vector<FSavingPlot> Plots;
    for (uint64_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        if (ReadBlockFloat(&Level.PlacedObjects[Index].Class, "Saving-zone") != 0.0f)
        {
            Plots.push_back(FSavingPlot{Index, FindPlotOn(Level, Index)});
        }
    }
    return Plots;
}

void ShowSavingMessage(FMessageList& Messages, const FPlacedObject& Plot, std::string Text, uint32_t LifeMs)
{
    // The note sits 150 px left of and 50 px above the plot's truncated position, so each
    // countdown note replaces the previous one in place.
    Messages.Add(MakeNoteMessage(std::move(Text), static_cast<float>(TruncateToInt64(Plot.X) - 150),
                                 static_cast<float>(TruncateToInt64(Plot.Y) - 50), LifeMs, true, 0xFFFFFF),
                 MessageAddReplace);
}

bool UpdateSavingPlots(FSavingState& State, std::span<const FSavingPlot> Plots, const FLevel& Level,
                       const FMotionState& Motion, float Radius, FPlayerState& Player, FMessageList& Messages,
                       int32_t ClockMs, std::string_view PlayerName)
{
    bool bOn = false;
    bool bSave = false;
    for (const FSavingPlot& Plot : Plots)
    {
        // A player with no energy counts as off every zone, so a stay in progress ends below.
        if (Player.Energy <= 0.0f || Plot.ZoneIndex >= Level.PlacedObjects.size())
        {
            continue;
        }
        const FPlacedObject& Zone = Level.PlacedObjects[Plot.ZoneIndex];
        if (Zone.bRemoved || !IsOnZone(Zone, Motion, Radius))
        {
            continue;
        }
        // A zone without a plot still counts as being on a zone, which keeps a stay from ending,
        // but it runs no countdown.
        bOn = true;
        if (!Plot.PlotIndex || *Plot.PlotIndex >= Level.PlacedObjects.size())
        {
            continue;
        }
        State.Plot = Plot.PlotIndex;
        // StayOnPlot is called before the or, so every touched zone with a plot advances the
        // shared state, and State.Plot ends as the last one.
        bSave = StayOnPlot(State, Level.PlacedObjects[*Plot.PlotIndex], Player, Messages, ClockMs, PlayerName) || bSave;
    }
    // If the player is still on a zone, or no stay was running, there is nothing to end.
    if (bOn || !State.bOnZone)
    {
        return bSave;
    }
    // Leaving before the save: the new note takes the countdown's place.
    if (!State.bDone && State.Plot && *State.Plot < Level.PlacedObjects.size())
    {
        ShowSavingMessage(Messages, Level.PlacedObjects[*State.Plot], std::string(Translate("No Saving.")), 1000);
    }
    // Clearing bOnZone makes the next arrival start a fresh stay.
    State.bOnZone = false;
    State.Plot.reset();
    return bSave;
}
