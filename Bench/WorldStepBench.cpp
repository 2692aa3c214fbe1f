// One full world sub-step of a busy synthetic level: 1,000 runtime objects
// (50 seekers searching for routes around walls, patrollers, random movers,
// turrets and pushed crates), 200 live projectiles and one player: mobile
// AI, turret AI, the drift of pushed objects and the world pass of
// projectiles, FX and deaths. The goal is well under 1 ms per sub-step.
#include "Flow/Services/PlayerView.h"
#include "FrontEnd/Messages/Messages.h"
#include "Game/Ai/EnemyAi.h"
#include "Game/Motion/ObjectMotion.h"
#include "Game/Ai/TurretAi.h"
#include "Game/Step/WorldPass.h"
#include "Support/World/EnemyFixtures.h"
#include "Support/TerrainGridBuilder.h"

#include <benchmark/benchmark.h>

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
};

FObject Crate(FVector2 Screen, uint64_t Index)
{
    FObject Object = Fixture::Crate(Screen, 0.9f, Index);
    Object.Energy = 5.0f;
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

FBusyLevel MakeBusyLevel()
{
    FBusyLevel Busy;
    const FLevel Walled = WalledLevel();
    Busy.Level = EnemyLevel(1001, Walled.Width, Walled.Height);
    Busy.Level.PatrolPaths.push_back({1, {{400, 400}, {1200, 400}, {1200, 1600}, {400, 1600}}});
    Busy.Player.Motion.bInvisible = 0;
    FRandom Place;
    const auto Spot = [&Place, &Busy]() {
        return FVector2{static_cast<float>(64 + Place.Draw(static_cast<int32_t>(Busy.Level.Width) - 128)),
                        static_cast<float>(64 + Place.Draw(static_cast<int32_t>(Busy.Level.Height) - 128))};
    };
    for (uint64_t Index = 1; Index <= 1000; ++Index)
    {
        if (Index <= 50)
        {
            FSeekerPart Seeker = SeekerPart(4000.0f, 12, 400, 100);
            Seeker.WeaponClass = 0;
            Seeker.Ammo = FAmmoEntry{"bullet", 1e6f, 1e6f};
            Busy.Objects.push_back(SeekerEnemy(Spot(), Index, std::move(Seeker), Index % 2 == 0));
        }
        else if (Index <= 150)
        {
            FObject Walker = MobileEnemy(Spot(), Index);
            Walker.Mobile->Behaviour = BehaviourPatrol;
            FPatrolState& Patrol = Walker.Mobile->Patrol.emplace();
            Patrol.PathIndex = 0;
            Patrol.Follower.ScanDelay = 300;
            Patrol.Follower.ArriveDistance = 64;
            Busy.Objects.push_back(std::move(Walker));
        }
        else if (Index <= 250)
        {
            FObject Rover = MobileEnemy(Spot(), Index);
            Rover.Mobile->Behaviour = BehaviourRandom;
            FRandomMoveState& Move = Rover.Mobile->Random.emplace();
            Move.Range = 600.0f;
            Move.Follower.ScanDelay = 300;
            Busy.Objects.push_back(std::move(Rover));
        }
        else if (Index <= 300)
        {
            Busy.Objects.push_back(TurretAt(Spot(), Index));
        }
        else
        {
            Busy.Objects.push_back(Crate(Spot(), Index));
        }
    }
    for (int Shot = 0; Shot < 200; ++Shot)
    {
        FAmmo Ammo;
        Ammo.ClassIndex = 0;
        Ammo.Motion = StateAt(Spot(), Shot % 24);
        Ammo.Motion.Inertia = {2.0f, 1.0f};
        Ammo.Altitude = 10;
        Ammo.DamageAfter = 100000;
        Ammo.Owner = 1;
        Busy.World.Ammo.push_back(std::move(Ammo));
    }
    return Busy;
}

const FTerrainCollision& BusyTerrain()
{
    static const FTerrainCollision Terrain = std::move(*BuildTerrainCollision(WalledLevel()));
    return Terrain;
}

// The state after a few sub-steps: every seeker in the middle of a search.
const FBusyLevel& BusyStart()
{
    static const FBusyLevel Start = [] {
        FBusyLevel Busy = MakeBusyLevel();
        for (FObject& Object : Busy.Objects)
        {
            if (Object.Mobile && Object.Mobile->Seeker)
            {
                FRouteFollower& Follower = Object.Mobile->Seeker->Follower;
                Follower.Route.Begin(Object.Motion.WorldPosition, Busy.Player.Motion.WorldPosition);
                Follower.bSearching = 1;
                Follower.RequestCountdown = 0;
                Object.Mobile->Seeker->bHasTarget = 1;
            }
        }
        return Busy;
    }();
    return Start;
}

void SubStep(FBusyLevel& Busy)
{
    const FTerrainCollision& Terrain = BusyTerrain();
    const std::vector<FPlayerView> Views = {Busy.Player.View()};
    MoveObjects(Busy.Objects, SubStepMs, Terrain, Busy.Level, Views);
    UpdateMobileEnemies(&Busy.World, Busy.Objects, SubStepMs, Terrain, Busy.Level, Views);
    Busy.World.Time += SubStepMs;
    UpdateTurrets(Busy.World, SubStepMs, Terrain, Busy.Level, Busy.Objects, Views);
    UpdateAmmoFxAndDeaths(Busy.World, SubStepMs, Terrain, Busy.Level, Busy.Objects, Views, Busy.Messages);
}

// One sub-step from the busy state, which is restored outside the timing.
void BM_WorldSubStep(benchmark::State& State)
{
    FBusyLevel Busy = BusyStart();
    for (auto _ : State)
    {
        State.PauseTiming();
        Busy = BusyStart();
        State.ResumeTiming();
        SubStep(Busy);
        benchmark::DoNotOptimize(Busy.World.Ammo.data());
    }
    State.counters["objects"] = static_cast<double>(Busy.Objects.size());
}
BENCHMARK(BM_WorldSubStep)->Unit(benchmark::kMicrosecond);

// A thousand sub-steps in a row: 14 seconds of busy play. Under callgrind
// its instruction count is the stable reference for later changes.
void BM_WorldThousandSubSteps(benchmark::State& State)
{
    for (auto _ : State)
    {
        State.PauseTiming();
        FBusyLevel Busy = BusyStart();
        State.ResumeTiming();
        for (int Step = 0; Step < 1000; ++Step)
        {
            SubStep(Busy);
        }
        benchmark::DoNotOptimize(Busy.World.Ammo.data());
    }
}
BENCHMARK(BM_WorldThousandSubSteps)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
