/*
 * Checks that a craft flown straight at a saving plot's zone ends up counted as on it. The fixture
 * is built once. FliesOntoZone then reuses it for up to 24 directions, resetting the craft's
 * motion with StandBehind before every flight. The fixture's message list carries over from one
 * flight to the next.
 */
#include "Verify/Checks/SavingPlotReach.h"

#include "Core/Directions.h"
#include "Game/Mechanisms/SavingPlot.h"
#include "Game/Physics/Motion.h"
#include "Verify/Checks/ScenarioFixture.h"

#include <algorithm>
#include <span>

namespace
{
constexpr FControlCommand FlyForward{0, 1, 0.0f, {}};
constexpr int32_t FlightStepMs = 14;
// Enough for the craft to cross the run-up and the whole zone.
constexpr int32_t FlightSteps = 300;
// How far beyond the zone's reach a flight starts.
constexpr float RunUp = 60.0f;

// True once the zone counts the craft, flown at its centre from Direction's
// side, as standing on it.
bool FliesOntoZone(FScenarioFixture& Fixture, const FSavingPlot& Plot, int Direction)
{
    const FPlacedObject& Zone = Fixture.Level.PlacedObjects[Plot.ZoneIndex];
    // Reach is the craft radius plus the zone's bounding box size plus a 2-unit margin; the start
    // distance adds RunUp to that.
    const float Reach = Fixture.Props.Radius + static_cast<float>(Zone.BoundingBoxSize) + 2.0f;
    Fixture.StandBehind(ScreenToWorld(FVector2{Zone.X, Zone.Y}), Direction, Reach + RunUp);
    FPlayerState Player = Fixture.Player;
    // A copy of the fixture's player with Energy set to 1, so the fixture's own player stays as
    // built.
    Player.Energy = 1.0f;
    // A fresh saving state for each flight, so one direction's result cannot leak into the next.
    FSavingState State;
    for (int32_t Step = 1; Step <= FlightSteps; ++Step)
    {
        StepMotion(Fixture.Motion, Fixture.Props, FlyForward, FlightStepMs, Fixture.Terrain, Fixture.Level,
                   Fixture.Objects, nullptr, nullptr);
        // The time passed is the elapsed flight time: 14 ms at step 1, up to 4200 ms at step 300.
        UpdateSavingPlots(State, std::span(&Plot, 1), Fixture.Level, Fixture.Motion, Fixture.Props.Radius, Player,
                          Fixture.Messages, Step * FlightStepMs, TestPlayerName);
        if (State.bOnZone)
        {
            return true;
        }
    }
    return false;
}
} // namespace

FCheckOutcome CheckSavingPlotReach(const FResourceArchive& Archive)
{
    std::expected<FScenarioFixture, std::string> Fixture =
        BuildScenarioFixture(Archive, "cave\\t1c1", EFixtureOrder::MotionTerrainWorld, false);
    if (!Fixture)
    {
        return std::unexpected(Fixture.error());
    }
    const std::vector<FSavingPlot> Plots = ParseSavingPlots(Fixture->Level);
    // Only the first plot that has a PlotIndex is tried.
    const auto Plot = std::ranges::find_if(Plots, [](const FSavingPlot& Each) { return Each.PlotIndex.has_value(); });
    if (Plot == Plots.end())
    {
        return std::unexpected(std::string("cave\\t1c1 has no saving plot"));
    }
    for (int Direction = 0; Direction < 24; ++Direction)
    {
        // Succeeds on the first direction that reaches the zone; fails only when all 24 miss.
        if (FliesOntoZone(*Fixture, *Plot, Direction))
        {
            return {};
        }
    }
    return std::unexpected(std::string("no craft flown at the saving plot gets onto its zone"));
}
