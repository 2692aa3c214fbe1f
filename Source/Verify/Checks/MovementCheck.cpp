/*
 * Self-checks of the motion model on hand-built fixtures. It checks that directions round-trip
 * over all 24, that a player thrusting for 20 ticks in an open 4096-unit level moves forward, and
 * that a bullet's single Propel goes the expected way in every direction. It then pushes crates in
 * open space and pushes crates against each side of a one-cell terrain block. CheckPlayerMovement
 * runs these in order and returns the first failure. CheckObjectWalls rewrites the grid of the
 * same FLevel, so it has to run last.
 */
#include "Verify/Checks/CoreChecks.h"

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Motion/ObjectMotion.h"
#include "Game/Physics/Motion.h"
#include "Game/State/ObjectTypes.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Services/PlayerView.h"

#include <cmath>
#include <fmt/format.h>
#include <vector>

namespace
{
constexpr uint32_t StepMs = 14;
const FControlCommand Forward{0, 1, 0.0f, {}};

// The forward check requires Thrust to be exactly 20 after 20 ticks with AccelerationStep 1.
FMotionProperties PlayerProperties()
{
    FMotionProperties Props;
    Props.ThrustMin = -10.0f;
    Props.ThrustMax = 45.0f;
    Props.Weight = 15.0f;
    Props.AccelerationStep = 1.0f;
    Props.DecelerationStep = 0.5f;
    Props.SpeedMax = 45.0f;
    Props.Elasticity = 1.0f;
    Props.Grip = 1.0f;
    Props.FrictionFactor = {0.972f, 0.972f};
    Props.FrictionThreshold = {0.01f, 0.01f};
    Props.TurnTimeout = 18;
    Props.bUseInertia = 1;
    Props.Radius = 20.0f;
    return Props;
}

// A body at rest on the ground-plane point, its screen positions to match.
FMotionState StateAtWorld(FVector2 World, int Direction)
{
    FMotionState State;
    State.WorldPosition = World;
    State.Position = WorldToScreen(World);
    State.PrevPosition = State.Position;
    State.Direction = Direction;
    return State;
}

FMotionState StateAtScreen(FVector2 Screen, FVector2 Previous, int Direction)
{
    // Position and previous position are set independently; only the world position is derived,
    // from the screen position.
    FMotionState State;
    State.Position = Screen;
    State.PrevPosition = Previous;
    State.WorldPosition = ScreenToWorld(Screen);
    State.Direction = Direction;
    return State;
}

FObject MakeCrate(float Friction)
{
    FObject Crate;
    Crate.Props.Weight = 4.0f;
    Crate.Props.Elasticity = 1.0f;
    Crate.Props.Grip = 1.0f;
    Crate.Props.FrictionFactor = {Friction, Friction};
    Crate.Props.Radius = 10.0f;
    Crate.Motion = StateAtScreen({2100.0f, 2000.0f}, {2100.0f, 2000.0f}, 0);
    return Crate;
}

bool CheckDirections(std::string& Message)
{
    // FindDirection must invert RotatedDirectionVector(d, 0) for each d in 0 to 23, and a zero
    // vector must give NoDirection.
    for (int Direction = 0; Direction < 24; ++Direction)
    {
        if (FindDirection(RotatedDirectionVector(Direction, 0)) != Direction)
        {
            Message = fmt::format("Direction {} does not round-trip through FindDirection", Direction);
            return false;
        }
    }
    if (FindDirection({0.0f, 0.0f}) != NoDirection)
    {
        Message = "Player pose stepping self-check failed";
        return false;
    }
    return true;
}

bool CheckStationaryBullet()
{
    FMotionProperties Props;
    // All thrust limits and SpeedMax are 300 with friction factor 1. One Propel with factor 1.0
    // must move 300 times the direction vector, within 0.01 on each axis.
    Props.ThrustInitial = Props.ThrustMin = Props.ThrustMax = 300.0f;
    Props.Weight = 1.0f;
    Props.SpeedMax = 300.0f;
    Props.Elasticity = 1.0f;
    Props.Grip = 1.0f;
    Props.FrictionFactor = {1.0f, 1.0f};
    Props.Radius = 20.0f;
    for (int Direction = 0; Direction < 24; ++Direction)
    {
        FMotionState Bullet{};
        Bullet.Thrust = 300.0f;
        Bullet.Direction = Direction;
        const FVector2 Moved = Bullet.Propel(Props, Forward, 1.0f);
        const FVector2 Expected = RotatedDirectionVector(Direction, 0);
        if (std::fabs(Moved.X - 300.0f * Expected.X) > 0.01f || std::fabs(Moved.Y - 300.0f * Expected.Y) > 0.01f)
        {
            return false;
        }
    }
    return true;
}

// A crate without friction is a wall; one with friction is pushed ahead.
bool CheckObjectCollision(const FLevel& Level, const FTerrainCollision& Terrain)
{
    // The player starts at 2000,2000 facing 9, which the forward check requires to move along +X,
    // so the crate is 100 units dead ahead.
    const FMotionProperties Props = PlayerProperties();
    for (const float Friction : {0.0f, 0.9f})
    {
        FMotionState Player = StateAtScreen({2000.0f, 2000.0f}, {0.0f, 0.0f}, 9);
        std::vector<FObject> Objects{MakeCrate(Friction)};
        for (int Round = 0; Round < 200; ++Round)
        {
            StepMotion(Player, Props, Forward, StepMs, Terrain, Level, Objects, nullptr, nullptr);
            MoveObjects(Objects, StepMs, Terrain, Level, {});
        }
        const float CrateX = Objects[0].Motion.Position.X;
        // After 200 rounds the crate must still be ahead of the player. It must be past its start
        // of 2100 exactly when it has friction: with friction 0 it must not move forward, and with
        // 0.9 it must.
        if (CrateX <= Player.Position.X || (CrateX > 2100.0f) != (Friction != 0.0f))
        {
            return false;
        }
    }
    return true;
}

// Middle is the midpoint of a wall edge, Side (-1 or +1) the side of that edge the crate starts
// on, and Gap the clearance between the crate's rim and the edge. A Gap of -0.25 starts the crate
// overlapping the wall by a quarter unit.
struct FWallPush
{
    FVector2 Middle;
    bool bVertical = false;
    float Side = 0.0f;
    float Gap = 0.0f;
};

// A pusher drives a crate into a wall for 200 rounds; the crate must stay
// out of it and must have been reached.
std::optional<std::string> PushCrateAtWall(const FLevel& Level, const FTerrainCollision& Terrain, const FWallPush& Push)
{
    // Normal points from the wall toward the crate; the pusher sits 25 units farther out along it
    // and faces back toward the wall.
    const FVector2 Normal = Push.bVertical ? FVector2{Push.Side, 0.0f} : FVector2{0.0f, Push.Side};
    // FindDirection tells -0 from 0 (an x of -0 turns a vertical vector
    // round): the facing is taken from 0 - n, whose zero is always +0.
    const FVector2 Facing{0.0f - Normal.X, 0.0f - Normal.Y};
    FObject Crate = MakeCrate(0.9f);
    const FVector2 CrateWorld{Push.Middle.X + (Push.Gap + 10.0f) * Normal.X,
                              Push.Middle.Y + (Push.Gap + 10.0f) * Normal.Y};
    Crate.Motion = StateAtWorld(CrateWorld, 0);
    std::vector<FObject> Objects{Crate};
    FMotionProperties Props = PlayerProperties();
    Props.Radius = 10.0f;
    // Both radii are 10, so pusher and crate centres start 25 apart, leaving 5 units between them.
    FMotionState Pusher =
        StateAtWorld({CrateWorld.X + 25.0f * Normal.X, CrateWorld.Y + 25.0f * Normal.Y}, FindDirection(Facing));
    bool bReached = false;
    for (int Round = 0; Round < 200; ++Round)
    {
        StepMotion(Pusher, Props, Forward, StepMs, Terrain, Level, Objects, nullptr, nullptr);
        // Sticky: stays true once the crate's inertia has been active in any round.
        bReached = bReached || Objects[0].Motion.bInertiaActive != 0;
        MoveObjects(Objects, StepMs, Terrain, Level, {});
        const FVector2 At = Objects[0].Motion.WorldPosition;
        // Signed distance of the crate's centre from the edge along Normal. Below 9.49, a little
        // under the radius of 10, counts as crossing; the -0.25 gap starts at 9.75, just above it.
        const float Distance = Push.Side * (Push.bVertical ? At.X - Push.Middle.X : At.Y - Push.Middle.Y);
        if (Distance < 9.49f)
        {
            return fmt::format("Pushed object crossed terrain wall: vertical {}, side {}, gap {}, distance {}",
                               Push.bVertical, ShortNumber(Push.Side), ShortNumber(Push.Gap), ShortNumber(Distance));
        }
    }
    if (!bReached)
    {
        return fmt::format("Object wall push did not reach crate: wall {},{}, vertical {}, side {}, gap {}",
                           ShortNumber(Push.Middle.X), ShortNumber(Push.Middle.Y), Push.bVertical,
                           ShortNumber(Push.Side), ShortNumber(Push.Gap));
    }
    return std::nullopt;
}

FCheckOutcome CheckObjectWalls(FLevel& Level)
{
    // Only the map grid is replaced; the 4096 width and height set by the caller stay.
    Level.MapColumns = 8;
    Level.MapRows = 8;
    Level.Cells.assign(64, FTerrainCell{});
    // Layer value 1 selects ObjectKinds[1], Ground, so cell 27 is the only solid cell.
    Level.ObjectKinds = {ETerrainKind::None, ETerrainKind::Ground};
    Level.Cells[27].Layers[TerrainLayerGround] = 1;
    const std::expected<FTerrainCollision, std::string> Walls = BuildTerrainCollision(Level);
    // A single solid cell must give exactly four edge shapes. Each edge is pushed from both sides
    // with both gaps, 16 pushes in all, and the first failure ends the check.
    if (!Walls || Walls->Shapes.size() != 4)
    {
        return std::unexpected(std::string("Object wall fixture self-check failed"));
    }
    for (const FTerrainShape& Shape : Walls->Shapes)
    {
        const FVector2 Middle{(Shape.Points[0].X + Shape.Points[1].X) / 2.0f,
                              (Shape.Points[0].Y + Shape.Points[1].Y) / 2.0f};
        const bool bVertical = Shape.Points[0].X == Shape.Points[1].X;
        for (const float Side : {-1.0f, 1.0f})
        {
            for (const float Gap : {20.0f, -0.25f})
            {
                if (std::optional<std::string> Failure =
                        PushCrateAtWall(Level, *Walls, FWallPush{Middle, bVertical, Side, Gap}))
                {
                    return std::unexpected(std::move(*Failure));
                }
            }
        }
    }
    return {};
}
} // namespace

// The order matters: CheckObjectCollision reuses Level before CheckObjectWalls overwrites its
// grid.
FCheckOutcome CheckPlayerMovement()
{
    std::string Message;
    if (!CheckDirections(Message))
    {
        return std::unexpected(Message);
    }
    FLevel Level;
    Level.Width = 4096;
    Level.Height = 4096;
    // An empty collision set, so nothing but the motion model affects the 20 forward ticks.
    const FTerrainCollision Open;
    const FMotionProperties Props = PlayerProperties();
    FMotionState Player = StateAtScreen({2000.0f, 2000.0f}, {0.0f, 0.0f}, 9);
    for (int Step = 0; Step < 20; ++Step)
    {
        StepMotion(Player, Props, Forward, StepMs, Open, Level, std::span<FObject>{}, nullptr, nullptr);
    }
    if (!CheckStationaryBullet())
    {
        return std::unexpected(std::string("Stationary bullet direction self-check failed"));
    }
    // After 20 ticks facing 9, thrust must be 20, X must have grown, and Y must be within 0.01 of
    // 2000.
    if (Player.Thrust != 20.0f || Player.Position.X <= 2000.0f || std::fabs(Player.Position.Y - 2000.0f) > 0.01f)
    {
        return std::unexpected(std::string("Player forward step self-check failed"));
    }
    if (!CheckObjectCollision(Level, Open))
    {
        return std::unexpected(std::string("Object collision self-check failed"));
    }
    return CheckObjectWalls(Level);
}
