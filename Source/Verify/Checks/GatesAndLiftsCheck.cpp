/*
 * Sweeps every level of the archive and drives the game's lift and gate update with one test
 * player. For each level it parses the lifts and gates, then runs one idle pass with the player
 * far away so that sensing gates settle. Each still-closed sensing gate is then run alone with a
 * player holding its key at its position. Each active lift with uses left is ridden alone on
 * freshly built objects; it must report its own 3do file, and a destination not starting with "*"
 * must load. Tallies kept across all levels decide the final report.
 */
#include "Verify/Checks/GatesAndLiftsCheck.h"

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/Messages/Messages.h"
#include "Game/Physics/Motion.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Services/PlayerView.h"
#include "Verify/Checks/LevelSweep.h"
#include "Verify/Checks/ScenarioFixture.h"

#include <fmt/format.h>

namespace
{
// One tick is 14 ms. The gate limit gives 858 ticks (Elapsed 0, 14, …, 11998) and the lift limit
// 2143 ticks (up to 29988).
constexpr int32_t StepMs = 14;
constexpr int32_t GateLimitMs = 12000;
constexpr int32_t LiftLimitMs = 30000;

// Totals over all levels. Failures keeps every description, but only the first one is reported.
struct FGateLiftTallies
{
    uint64_t SensingGates = 0;
    uint64_t Closed = 0;
    uint64_t Opened = 0;
    uint64_t Lifts = 0;
    uint64_t Carried = 0;
    std::vector<std::string> Failures;
};

// A player whose only inventory entry has Id; the tests pass the Id of the gate or lift under
// test.
FPlayerState HoldingKey(int32_t Id)
{
    FPlayerState State;
    FInventoryEntry Key;
    Key.Id = Id;
    State.Inventory = {Key};
    return State;
}

void TestGates(const FGateLiftScene& Scene, const std::string& Entry, std::span<const FLiftGate> LiftsAndGates,
               std::vector<FObject>& Objects, FGateLiftTallies& Tallies)
{
    for (const FLiftGate& Gate : LiftsAndGates)
    {
        // Lifts and gates without the Sensor flag are neither counted nor tested.
        if (Gate.bLift || (Gate.Flags & FLiftGate::Sensor) == 0)
        {
            continue;
        }
        ++Tallies.SensingGates;
        // Gates still open after the idle pass count as sensing but are not tested, so Closed can
        // be lower than SensingGates.
        if ((Gate.Flags & FLiftGate::Open) != 0)
        {
            continue;
        }
        ++Tallies.Closed;
        // A one-element copy, so no other gate's update takes part and the entry in LiftsAndGates
        // keeps its idle-pass state. Objects is shared by all gates of the level and carries their
        // changes forward.
        std::vector<FLiftGate> Alone{Gate};
        FPlayerState Holder = HoldingKey(Gate.Id);
        const FPlacedObject& Placed = Scene.Level->PlacedObjects[Gate.PlacedIndex];
        StepGatesAndLifts(Scene, Alone, Objects, Placed.X, Placed.Y, Holder, GateLimitMs);
        if ((Alone[0].Flags & FLiftGate::Open) != 0)
        {
            ++Tallies.Opened;
        }
        else
        {
            Tallies.Failures.push_back(
                fmt::format("{} gate {} at {:.0f},{:.0f}", Entry, Placed.ClassName, Placed.X, Placed.Y));
        }
    }
}

// A lift that carries the player to a level that does not load has not
// carried him anywhere: it counts as a failure.
void TestLift(const FResourceArchive& Archive, const FGateLiftScene& Scene, const std::string& Entry,
              const std::string& Path, const FLiftGate& Lift, FGateLiftTallies& Tallies)
{
    // Counted before any failure, so Carried equals Lifts only when every lift passes.
    ++Tallies.Lifts;
    // Fresh objects and a re-parsed list start the lift from its parsed state rather than the
    // state left by the idle pass and the gate tests. If the parse fails or no entry matches
    // PlacedIndex, Alone stays empty, nothing can be boarded, and the lift counts as a failure.
    std::vector<FObject> Objects = BuildAllObjects(*Scene.Level);
    std::expected<std::vector<FLiftGate>, std::string> Fresh = ParseLiftsAndGates(*Scene.Level, Archive, Objects);
    std::vector<FLiftGate> Alone;
    if (Fresh)
    {
        for (const FLiftGate& Candidate : *Fresh)
        {
            if (Candidate.PlacedIndex == Lift.PlacedIndex)
            {
                Alone.push_back(Candidate);
                break;
            }
        }
    }
    const FPlacedObject& Placed = Scene.Level->PlacedObjects[Lift.PlacedIndex];
    FPlayerState Rider = HoldingKey(Lift.Id);
    const std::optional<std::string> Ride =
        StepGatesAndLifts(Scene, Alone, Objects, Placed.X, Placed.Y, Rider, LiftLimitMs);
    // The lift must be boarded within the lift limit and must give its own 3do file, not merely
    // any file.
    if (!Ride || *Ride != Lift.ThreeDoFile)
    {
        Tallies.Failures.push_back(fmt::format("{} lift at {:.0f},{:.0f}", Entry, Placed.X, Placed.Y));
        return;
    }
    // Destinations starting with "*" skip the load check; any other one is turned into a zone path
    // and must load.
    if (!Lift.ThreeDoFile.starts_with("*"))
    {
        const std::string Destination = MakeZoneFilePath(Path, Lift);
        if (!LoadLevel(Archive, Destination))
        {
            Tallies.Failures.push_back(fmt::format("{} lift leads to missing {}", Entry, Destination));
            return;
        }
    }
    ++Tallies.Carried;
}
} // namespace

// The motion state's screen and world positions are made to agree, and the one-player view points
// at locals that live only for this call. Each tick passes StepMs to the update, and the first
// lift it reports as boarded ends the run.
std::optional<std::string> StepGatesAndLifts(const FGateLiftScene& Scene, std::span<FLiftGate> LiftsAndGates,
                                             std::vector<FObject>& Objects, float ScreenX, float ScreenY,
                                             FPlayerState& Player, int32_t LimitMs)
{
    FMotionState Motion = MakeMotionState(*Scene.Player, *Scene.Props);
    Motion.Position = {ScreenX, ScreenY};
    Motion.WorldPosition = ScreenToWorldPrecise({ScreenX, ScreenY});
    FPlayerView View;
    View.Motion = &Motion;
    View.Radius = Scene.Props->Radius;
    View.State = &Player;
    View.PlacedIndex = Scene.PlayerIndex;
    View.Name = TestPlayerName;
    for (int32_t Elapsed = 0; Elapsed < LimitMs; Elapsed += StepMs)
    {
        if (const FLiftGate* Boarded = UpdateLiftsAndGates(
                LiftsAndGates, *Scene.Level, Objects, std::span<const FPlayerView>(&View, 1), StepMs, *Scene.Messages))
        {
            return Boarded->ThreeDoFile;
        }
    }
    return std::nullopt;
}

FCheckReport CheckGatesAndLifts(const FResourceArchive& Archive)
{
    // Messages is one list shared by every level of the sweep.
    FGateLiftTallies Tallies;
    FMessageList Messages;
    const FCheckOutcome Swept =
        SweepLevels(Archive,
                    [&](const std::string& Entry, const std::string& Path, FLevel& Level) -> FCheckOutcome
                    {
                        const std::optional<uint64_t> PlayerIndex = FindPlacedPlayer(Level);
                        if (!PlayerIndex)
                        {
                            // A level with no placed player, or whose player motion properties
                            // fail to parse, is skipped rather than failed; only a lift and gate
                            // parse error ends the sweep.
                            return {};
                        }
                        // A copy; Scene keeps its address, which stays valid only for this call of
                        // the lambda.
                        const FPlacedObject Player = Level.PlacedObjects[*PlayerIndex];
                        const std::expected<FMotionProperties, std::string> Props = ParsePlacedMotionProperties(Player);
                        if (!Props)
                        {
                            return {};
                        }
                        std::vector<FObject> Objects = BuildAllObjects(Level);
                        std::expected<std::vector<FLiftGate>, std::string> LiftsAndGates =
                            ParseLiftsAndGates(Level, Archive, Objects);
                        if (!LiftsAndGates)
                        {
                            return std::unexpected(fmt::format("{}: {}", Entry, LiftsAndGates.error()));
                        }
                        const FGateLiftScene Scene{&Level, &Player, &*Props, *PlayerIndex, &Messages};
                        FPlayerState Nobody;
                        // Idle pass: Nobody holds nothing and stands far from everything for the
                        // gate limit, so gates that close with nobody near are closed before
                        // TestGates reads their Open flags. The boarded result is ignored.
                        StepGatesAndLifts(Scene, *LiftsAndGates, Objects, -100000.0f, -100000.0f, Nobody, GateLimitMs);
                        TestGates(Scene, Entry, *LiftsAndGates, Objects, Tallies);
                        for (const FLiftGate& Lift : *LiftsAndGates)
                        {
                            // Only lifts flagged Active with UsageCount above zero are ridden; a
                            // lift's flags are read from the list after the idle pass.
                            if (Lift.bLift && (Lift.Flags & FLiftGate::Active) != 0 && Lift.UsageCount > 0)
                            {
                                TestLift(Archive, Scene, Entry, Path, Lift, Tallies);
                            }
                        }
                        return {};
                    });
    if (!Swept)
    {
        return std::unexpected(Swept.error());
    }
    std::string Report =
        fmt::format("{} of {} sensing gates closed and {} of those opened for the player, {} of {} lifts carried the "
                    "player off",
                    Tallies.Closed, Tallies.SensingGates, Tallies.Opened, Tallies.Carried, Tallies.Lifts);
    // Also fails when the archive holds no sensing gate or no lift, even though nothing individual
    // failed; the first-failure text is then empty.
    if (Tallies.SensingGates == 0 || Tallies.Opened != Tallies.Closed || Tallies.Lifts == 0 ||
        Tallies.Carried != Tallies.Lifts)
    {
        return std::unexpected(fmt::format("{}; first failure: {}", Report,
                                           Tallies.Failures.empty() ? std::string() : Tallies.Failures.front()));
    }
    return Report;
}
