/*
 * Replays the recorded demo on its level and measures how closely the motion model follows it.
 * Each step puts a guided state exactly on the record, steps it with the recorded thrust and
 * strafe, and compares the result with the next record. Alongside, a free state runs the recorded
 * inputs unaided until it strays, and a probe at each record collects pickups from a copy of the
 * level. The check passes on enough exact and near steps; the free run and pickups only appear in
 * the report.
 */
#include "Verify/Checks/DemoReplayCheck.h"

#include "Core/Directions.h"
#include "Flow/Level/Demo/DemoRecording.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Messages/Messages.h"
#include "Game/Motion/MotionCommands.h"
#include "Game/Physics/Motion.h"
#include "Game/State/Item.h"
#include "Game/State/PlayerState.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Verify/Checks/ScenarioFixture.h"

#include <cmath>
#include <fmt/format.h>

namespace
{
// A miss of at most 0.001 px counts as exact, and at most 0.5 px as near.
constexpr double ExactPx = 0.001;
constexpr double NearPx = 0.5;

struct FReplayTallies
{
    uint64_t Steps = 0;
    uint64_t Exact = 0;
    uint64_t Near = 0;
    uint64_t FreeRun = 0;
    uint64_t Pickups = 0;
    uint64_t Items = 0;
};

struct FReplay
{
    FDemoMotion Motion;
    // A copy of the level, so collecting pickups leaves the level used for motion unchanged.
    FLevel PickupLevel;
    FMotionState Guided;
    FMotionState Free;
    FPlayerState Collector;
    std::vector<FItem> Items;
    FMessageList Messages;
};

double Distance(FVector2 Position, const FRecordedStep& Record)
{
    return std::hypot(static_cast<double>(Position.X) - Record.X, static_cast<double>(Position.Y) - Record.Y);
}

// The guided state put onto record I, moving as the records before it did.
void PutOnRecord(FMotionState& State, std::span<const FRecordedStep> Records, std::span<const uint32_t> Times, size_t I)
{
    const FRecordedStep& Record = Records[I];
    State.Position = {Record.X, Record.Y};
    State.WorldPosition = ScreenToWorldPrecise(State.Position);
    State.Inertia = {};
    // Inertia comes from the previous record's move, scaled to a step of 14: 7 world units over a
    // 28 ms step gives a factor of 0.5 and inertia 3.5. With no previous record or a 0 ms step,
    // inertia stays zero and PrevPosition is left as it was.
    if (I > 0 && Times[I - 1] != 0)
    {
        const FRecordedStep& Before = Records[I - 1];
        const FVector2 From = ScreenToWorldPrecise({Before.X, Before.Y});
        const float Factor = static_cast<float>(14.0 / Times[I - 1]);
        State.Inertia = {(State.WorldPosition.X - From.X) * Factor, (State.WorldPosition.Y - From.Y) * Factor};
        State.PrevPosition = {Before.X, Before.Y};
    }
    State.InertiaSpeed = std::hypot(State.Inertia.X, State.Inertia.Y);
    // Needs a record after I. The heading is set from the next record's direction when that lies
    // in 0..23: direction 5 gives heading 11.
    const FRecordedStep& Next = Records[I + 1];
    if (Next.Direction >= 0 && Next.Direction <= 23)
    {
        State.Direction = Next.Direction;
        State.Heading = State.TargetHeading = 2 * Next.Direction + 1;
    }
}

std::expected<FReplay, std::string> SetUpReplay(const FResourceArchive& Archive, const FRecordedStep& First)
{
    std::expected<FDemoMotion, std::string> Motion = SetUpDemoMotion(Archive);
    if (!Motion)
    {
        return std::unexpected(Motion.error());
    }
    FReplay Replay;
    Replay.Motion = std::move(*Motion);
    Replay.Guided = Replay.Motion.Start;
    Replay.Free = Replay.Guided;
    Replay.Free.Position = {First.X, First.Y};
    Replay.Free.WorldPosition = ScreenToWorld(Replay.Free.Position);
    Replay.PickupLevel = Replay.Motion.Level;
    Replay.Items = BuildItems(Replay.PickupLevel);
    Replay.Collector = BuildPlayerState(Replay.Motion.Level.PlacedObjects[Replay.Motion.PlayerIndex]);
    return Replay;
}

// Tests pickups at the record position with a fresh probe state and returns how many were
// collected.
uint64_t CollectAlong(FReplay& Replay, const FRecordedStep& Record)
{
    FMotionState Probe{};
    Probe.WorldPosition = ScreenToWorldPrecise({Record.X, Record.Y});
    Probe.Heading = Probe.TargetHeading = 1;
    return CollectPickups(Probe, Replay.Motion.Props, Replay.Collector, Replay.Items, Replay.PickupLevel,
                          Replay.Messages, nullptr, 0, 1, nullptr);
}

FReplayTallies Replay(FReplay& Replay, std::span<const FRecordedStep> Records, std::span<const uint32_t> Times)
{
    FReplayTallies Tallies;
    // Steps is one fewer than the number of records; FreeRun starts at Steps, meaning the free run
    // followed the whole recording.
    Tallies.Steps = Records.size() - 1;
    Tallies.FreeRun = Tallies.Steps;
    Tallies.Items = Replay.Items.size();
    const FDemoMotion& Motion = Replay.Motion;
    for (size_t I = 0; I + 1 < Records.size(); ++I)
    {
        const double Miss = Distance(StepGuidedDemo(Motion, Replay.Guided, Records, Times, I), Records[I + 1]);
        Tallies.Exact += Miss <= ExactPx ? 1 : 0;
        Tallies.Near += Miss <= NearPx ? 1 : 0;
        Tallies.Pickups += CollectAlong(Replay, Records[I + 1]);
        // The free state is stepped only until its first miss above 0.5 px. That step index
        // becomes FreeRun and stops further free steps, so a miss at step 37 reports 37.
        if (Tallies.FreeRun == Tallies.Steps)
        {
            StepMotion(Replay.Free, Motion.Props, DecodeCommandFlags(Records[I].Input), Times[I], Motion.Terrain,
                       Motion.Level, std::span<FObject>{}, nullptr, nullptr);
            Tallies.FreeRun = Distance(Replay.Free.Position, Records[I + 1]) > NearPx ? I : Tallies.FreeRun;
        }
    }
    return Tallies;
}
} // namespace

std::expected<FDemoMotion, std::string> SetUpDemoMotion(const FResourceArchive& Archive)
{
    std::expected<FLevel, std::string> Level = LoadLevel(Archive, DemoLevelPath);
    if (!Level)
    {
        return std::unexpected(Level.error());
    }
    FDemoMotion Motion;
    Motion.Level = std::move(*Level);
    std::expected<FTerrainCollision, std::string> Terrain = BuildTerrainCollision(Motion.Level);
    const std::optional<uint64_t> PlayerIndex = FindPlacedPlayer(Motion.Level);
    if (!Terrain || !PlayerIndex)
    {
        return std::unexpected(std::string("cave\\demo has no terrain collision or player"));
    }
    Motion.Terrain = std::move(*Terrain);
    Motion.PlayerIndex = *PlayerIndex;
    const FPlacedObject& Placed = Motion.Level.PlacedObjects[*PlayerIndex];
    std::expected<FMotionProperties, std::string> Props = ParsePlacedMotionProperties(Placed);
    if (!Props)
    {
        return std::unexpected(Props.error());
    }
    Motion.Props = *Props;
    Motion.Props.FrictionThreshold = {0.001f, 0.001f};
    Motion.Start = MakeMotionState(Placed, Motion.Props);
    return Motion;
}

FVector2 StepGuidedDemo(const FDemoMotion& Motion, FMotionState& State, std::span<const FRecordedStep> Records,
                        std::span<const uint32_t> Times, size_t I)
{
    // The turn field is left at 0 because PutOnRecord already sets the heading from the next
    // record; only thrust and strafe come from the input.
    const FControlCommand Recorded = DecodeCommandFlags(Records[I].Input);
    PutOnRecord(State, Records, Times, I);
    const FControlCommand Guided{0, Recorded.Thrust, Recorded.Strafe, {}};
    StepMotion(State, Motion.Props, Guided, Times[I], Motion.Terrain, Motion.Level, std::span<FObject>{}, nullptr,
               nullptr);
    return State.Position;
}

FCheckReport CheckDemoReplay(const FResourceArchive& Archive, const FDemoStepTimes& StepTimes)
{
    const std::expected<std::vector<FDemoRecord>, std::string> Records = LoadDemoRecording(Archive);
    if (!Records)
    {
        return std::unexpected(Records.error());
    }
    std::expected<FReplay, std::string> Set = SetUpReplay(Archive, Records->front());
    if (!Set)
    {
        return std::unexpected(Set.error());
    }
    std::vector<uint32_t> Times = StepTimes(*Records);
    // A step list that falls short of the records replays the rest in 0 ms.
    Times.resize(Records->size(), 0);
    const FReplayTallies Tallies = Replay(*Set, *Records, Times);
    std::string Report = fmt::format("{} of {} steps exact, {} within {} px, free run follows the recording for {} "
                                     "steps, {} of {} pickups collected",
                                     Tallies.Exact, Tallies.Steps, Tallies.Near, NearPx, Tallies.FreeRun,
                                     Tallies.Pickups, Tallies.Items);
    const double Steps = static_cast<double>(Tallies.Steps);
    // Passes with at least 80% exact and 90% near: 500 steps need 400 exact and 450 near.
    // Otherwise the same report text is returned as the error.
    if (static_cast<double>(Tallies.Exact) >= 0.8 * Steps && static_cast<double>(Tallies.Near) >= 0.9 * Steps)
    {
        return Report;
    }
    return std::unexpected(std::move(Report));
}

FCheckReport CheckDemoReplay(const FResourceArchive& Archive)
{
    // Uses step times built from the recording itself.
    return CheckDemoReplay(Archive,
                           [](std::span<const FRecordedStep> Records) {
                               return BuildDemoStepTimes({Records.begin(), Records.end()}, nullptr);
                           });
}
