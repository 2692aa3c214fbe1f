// World sub-steps of a busy synthetic level run forward: runtime objects (5%
// seekers searching for routes around walls, 10% patrollers, 10% random
// movers, 5% turrets, the rest pushed crates), one live projectile per five
// objects and one player: mobile AI, turret AI, the drift of pushed objects
// and the world pass of projectiles, FX and deaths. The scene is kept busy:
// every body is too strong to die, and spent projectiles are replaced between
// sub-steps. The goal is a slowest sub-step under 1 ms with 1,000 objects and
// a cost that grows about linearly with the object count.
#include "Core/Directions.h"
#include "Game/Messages/Messages.h"
#include "Game/Step/WorldStep.h"
#include "Services/PlayerView.h"
#include "Support/TerrainGridBuilder.h"
#include "Support/World/EnemyFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace
{
using namespace Fixture;

constexpr int32_t SubStepMs = 14;
constexpr uint32_t Columns = 64;
constexpr uint32_t Rows = 128;

// The terrain, which no step changes.
const FTerrainCollision& BusyTerrain();

struct FBusyLevel
{
    FLevel Level;
    FWorld World = ArmedWorld(400.0f, 200);
    std::vector<FObject> Objects;
    FTestPlayer Player{FVector2{2048.0f, 2048.0f}, 0};
    FMessageList Messages;
    FMotionProperties PlayerProps = CraftProperties();
    std::vector<FLiftGate> LiftsAndGates;
    std::vector<FItem> Items;
    FRandom Place;
    size_t Projectiles = 0;
};

// Strong enough that no contact or projectile ends it within a run.
constexpr float Unbreakable = 1e9f;

FObject Crate(FVector2 Screen, uint64_t Index)
{
    FObject Object = Fixture::Crate(Screen, 0.9f, Index);
    Object.Motion.Inertia = {0.3f, -0.2f};
    return Object;
}

FLevel WalledLevel()
{
    FTerrainGridBuilder Grid(Columns, Rows);
    for (uint32_t Column = 0; Column < Columns; ++Column)
    {
        for (uint32_t Row = 0; Row < Rows; ++Row)
        {
            Grid.Place(Column, Row, TerrainLayerGround, ETerrainKind::Ground);
            // Short wall stubs every few cells give the searches corners.
            if (Column % 8 == 4 && Row % 16 < 6)
            {
                Grid.Place(Column, Row, TerrainLayerWall, ETerrainKind::Obstacle);
            }
        }
    }
    return Grid.Build();
}

FVector2 RandomSpot(FRandom& Place, const FLevel& Level)
{
    return {static_cast<float>(64 + Place.Draw(static_cast<int32_t>(Level.Width) - 128)),
            static_cast<float>(64 + Place.Draw(static_cast<int32_t>(Level.Height) - 128))};
}

FObject BusyObject(FVector2 Spot, uint64_t Index, uint64_t Count)
{
    const uint64_t Share = Index * 20 / Count;
    if (Share < 1)
    {
        FSeekerPart Seeker = SeekerPart(4000.0f, 12, 400, 100);
        Seeker.WeaponClass = 0;
        Seeker.Ammo = FAmmoEntry{"bullet", 1e6f, 1e6f};
        return SeekerEnemy(Spot, Index, std::move(Seeker), Index % 2 == 0);
    }
    if (Share < 3)
    {
        FObject Walker = MobileEnemy(Spot, Index);
        Walker.Mobile->Behaviour = BehaviourPatrol;
        FPatrolState& Patrol = Walker.Mobile->Patrol.emplace();
        Patrol.PathIndex = 0;
        Patrol.Follower.ScanDelay = 300;
        Patrol.Follower.ArriveDistance = 64;
        return Walker;
    }
    if (Share < 5)
    {
        FObject Rover = MobileEnemy(Spot, Index);
        Rover.Mobile->Behaviour = BehaviourRandom;
        FRandomMoveState& Move = Rover.Mobile->Random.emplace();
        Move.Range = 600.0f;
        Move.Follower.ScanDelay = 300;
        return Rover;
    }
    if (Share < 6)
    {
        return TurretAt(Spot, Index);
    }
    return Crate(Spot, Index);
}

void AddProjectile(FBusyLevel& Busy)
{
    FAmmo Ammo;
    Ammo.ClassIndex = 0;
    const int32_t Direction = Busy.Place.Draw(24);
    Ammo.Motion = StateAt(RandomSpot(Busy.Place, Busy.Level), Direction);
    Ammo.Motion.Inertia = RotatedDirectionVector(Direction, 0);
    Ammo.Motion.Inertia.X *= 2.0f;
    Ammo.Motion.Inertia.Y *= 2.0f;
    Ammo.Altitude = 10;
    Ammo.DamageAfter = 100000;
    Ammo.Owner = 1;
    Busy.World.Ammo.push_back(std::move(Ammo));
}

// Count objects and one projectile per five; every seeker starts in the
// middle of a search for the player.
FBusyLevel MakeBusyLevel(uint64_t Count)
{
    FBusyLevel Busy;
    const FLevel Walled = WalledLevel();
    Busy.Level = EnemyLevel(Count + 1, Walled.Width, Walled.Height);
    Busy.Level.PatrolPaths.push_back({1, {{400, 400}, {1200, 400}, {1200, 1600}, {400, 1600}}});
    Busy.Player.Motion.bInvisible = 0;
    Busy.Projectiles = Count / 5;
    for (uint64_t Index = 1; Index <= Count; ++Index)
    {
        FObject Object = BusyObject(RandomSpot(Busy.Place, Busy.Level), Index, Count);
        Object.Energy = Unbreakable;
        if (Object.Mobile && Object.Mobile->Seeker)
        {
            FRouteFollower& Follower = Object.Mobile->Seeker->Follower;
            Follower.Route.Begin(Object.Motion.WorldPosition, Busy.Player.Motion.WorldPosition);
            Follower.bSearching = 1;
            Follower.RequestCountdown = 0;
            Object.Mobile->Seeker->bHasTarget = 1;
        }
        Busy.Objects.push_back(std::move(Object));
    }
    while (Busy.World.Ammo.size() < Busy.Projectiles)
    {
        AddProjectile(Busy);
    }
    return Busy;
}

const FTerrainCollision& BusyTerrain()
{
    static const FTerrainCollision Terrain = std::move(*BuildTerrainCollision(WalledLevel()));
    return Terrain;
}

// One sub-step of the world in the level step's order.
void SubStep(FBusyLevel& Busy)
{
    FWorldStep Step{Busy.Level,   BusyTerrain(),      Busy.World,       Busy.Objects,      Busy.LiftsAndGates,
                    Busy.Items,   Busy.Player.Motion, Busy.PlayerProps, Busy.Player.State, 0,
                    Busy.Messages};
    Step.SubStep(SubStepMs);
}

// Spent projectiles replaced, the player kept whole, the messages dropped.
void KeepBusy(FBusyLevel& Busy)
{
    while (Busy.World.Ammo.size() < Busy.Projectiles)
    {
        AddProjectile(Busy);
    }
    Busy.Player.State.Energy = Unbreakable;
    Busy.Messages = FMessageList{};
}

constexpr int SubStepsPerRun = 200;

// The busy scene run forward 200 sub-steps, each timed alone: the reported
// time is the mean, "slowest_us" the longest sub-step. Both are processor
// time, so that a shared machine handing the core to another process for a
// time slice does not show up as a slow sub-step.
// Stable reference: callgrind counts 271 M instructions in the 200 sub-steps
// of the 1,000-object scene and 555 M in those of the 2,000-object scene
// (--toggle-collect='FWorldStep::SubStep(int)'); 40 M and 43 M of them are
// the clearing of the body grids, which callgrind counts byte by byte. With
// 128-unit grid cells a crowded search handed the contact test 3.6 times as
// many bodies at 2,000 objects as at 1,000 (242 M and 549 M without the
// clearing); the full scan of every object for each mover's contacts took
// 3,647 M for the 1,000.
void BM_WorldSubStepsRunForward(benchmark::State& State)
{
    const uint64_t Count = static_cast<uint64_t>(State.range(0));
    FBusyLevel Busy = MakeBusyLevel(Count);
    BusyTerrain();
    double Slowest = 0.0;
    size_t MovingBodies = 0;
    for (auto _ : State)
    {
        const std::clock_t Start = std::clock();
        SubStep(Busy);
        const double Took = static_cast<double>(std::clock() - Start) / CLOCKS_PER_SEC;
        State.SetIterationTime(Took);
        Slowest = std::max(Slowest, Took);
        MovingBodies = static_cast<size_t>(std::count_if(Busy.Objects.begin(), Busy.Objects.end(),
                                                         [](const FObject& Object)
                                                         { return Object.Motion.Inertia != FVector2{}; }));
        KeepBusy(Busy);
    }
    State.counters["objects"] = static_cast<double>(Busy.Objects.size());
    State.counters["moving_at_end"] = static_cast<double>(MovingBodies);
    State.counters["projectiles"] = static_cast<double>(Busy.World.Ammo.size());
    State.counters["slowest_us"] = Slowest * 1e6;
}
BENCHMARK(BM_WorldSubStepsRunForward)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(SubStepsPerRun)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A thousand sub-steps in a row with 1,000 objects: 14 seconds of busy play.
// Under callgrind its instruction count is the stable reference for later
// changes.
void BM_WorldThousandSubSteps(benchmark::State& State)
{
    for (auto _ : State)
    {
        State.PauseTiming();
        FBusyLevel Busy = MakeBusyLevel(1000);
        State.ResumeTiming();
        for (int Step = 0; Step < 1000; ++Step)
        {
            SubStep(Busy);
            KeepBusy(Busy);
        }
        benchmark::DoNotOptimize(Busy.World.Ammo.data());
    }
}
BENCHMARK(BM_WorldThousandSubSteps)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
