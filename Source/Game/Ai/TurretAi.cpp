/*
 * Runs one tick of every turret's AI. UpdateTurrets skips objects without a turret and idle bases,
 * then hands each remaining turret to StepTurret in an FTurretTick; all turrets share one obstacle
 * cache. StepTurret picks the player to consider and then takes one of two paths. While a route
 * search is pending, TestLineOfFire resolves it into bLineOfFire. Otherwise StepEngaged keeps an
 * established line of fire while the target stands still, and Scan looks for a new target once the
 * line is lost. Scan starts the search that TestLineOfFire finishes on later steps, and the shot
 * fires at the end of StepTurret.
 */
#include "Game/Ai/TurretAi.h"

#include "Core/Directions.h"
#include "Core/Truncation.h"
#include "Game/Ai/EnemyFiring.h"
#include "Game/Ai/EnemyRoutes.h"
#include "Game/Ai/EnemyTimers.h"
#include "Game/Combat/Weapons.h"
#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Services/PlayerView.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace
{
// References for one turret's tick. Obstacles is the same object for every turret in one
// UpdateTurrets call.
struct FTurretTick
{
    FWorld& WorldState;
    FObject& Object;
    FTurret& Turret;
    // Milliseconds since the last tick; every countdown below is lowered by this amount.
    int32_t ElapsedMs = 0;
    const FTerrainCollision& Collision;
    std::span<const FPlayerView> Players;
    FEnemyObstacles& Obstacles;
};

// True when the object has no placed entry or its placed entry is flagged bOnlyBase. Such turrets
// are skipped for the whole tick.
bool IsIdleBase(const FLevel& Level, uint64_t PlacedIndex)
{
    return PlacedIndex >= Level.PlacedObjects.size() || Level.PlacedObjects[PlacedIndex].bOnlyBase;
}

// The target when it is still among the players, else the nearest player.
const FPlayerView* ConsideredPlayer(const FTurretTick& Tick)
{
    if (Tick.Turret.bHasTarget)
    {
        const FPlayerView* Target = FindPlayerByPlacedIndex(Tick.Players, Tick.Turret.TargetId);
        // A target whose view has no Motion counts as gone, and the nearest player is used
        // instead.
        if (Target != nullptr && Target->Motion != nullptr)
        {
            return Target;
        }
    }
    const std::optional<size_t> Nearest = PickPlayerNear(Tick.Object.Motion.WorldPosition, Tick.Players);
    // Null when PickPlayerNear finds nobody; StepTurret then does nothing this tick.
    return Nearest ? &Tick.Players[*Nearest] : nullptr;
}

// One pass decides: a blocked straight line is not searched around.
void TestLineOfFire(FTurretTick& Tick)
{
    FTurret& Turret = Tick.Turret;
    // The search pass runs only once the request countdown has dropped to 0 or below.
    Turret.RequestCountdown = WrappingSub(Turret.RequestCountdown, Tick.ElapsedMs);
    if (Turret.RequestCountdown > 0)
    {
        return;
    }
    // Added rather than assigned, so any overshoot carries over. For example, a countdown of -5
    // becomes RouteSearchPassMs - 5.
    Turret.RequestCountdown = WrappingAdd(Turret.RequestCountdown, RouteSearchPassMs);
    const FRouteObstacleCache& Obstacles = Tick.Obstacles.Get(Tick.Collision);
    const float Radius = Tick.Object.Props.Radius;
    // The search is limited to the turret's sensor range and uses the object's radius for
    // clearance.
    const int32_t Status = Turret.Route.FindRouteCached(Obstacles, Radius, Turret.SensorRange, 0);
    if (Status == RouteSearchFound || Status == RouteSearchRunningFound)
    {
        const std::optional<FRoute> Best = Turret.Route.PickBestRouteCached(Obstacles, Radius);
        // Only a two-point route, one straight segment, sets the aim. A route with bends leaves
        // bLineOfFire as it was, which is false after a Scan.
        if (Best && Best->Points.size() == 2)
        {
            const FVector2 From = Best->Points[0];
            const FVector2 To = Best->Points[1];
            Turret.AimDirection = FindDirection({To.X - From.X, To.Y - From.Y});
            // Line of fire holds only when the aim is a multiple of 6. Within the 24 indices that
            // WrapDirectionIndex keeps, those are 0, 6, 12 and 18.
            Turret.bLineOfFire = Turret.AimDirection != NoDirection && Turret.AimDirection % 6 == 0;
        }
    }
    // Whether or not a route was found, the search ends here and the scan countdown is rearmed. A
    // failed search therefore leads to a new Scan only after ScanDelay.
    Turret.ScanCountdown = WrappingAdd(Turret.ScanCountdown, Turret.ScanDelay);
    Turret.bSearching = 0;
}

int32_t WrapDirectionIndex(int32_t Direction)
{
    // Maps any integer into 0..23. For example, -1 % 24 is -1, plus 24 is 23, and 23 % 24 is 23.
    return ((Direction % 24) + 24) % 24;
}

// One step the shorter way; clockwise on a tie.
void StepFacing(FTurret& Turret, int32_t ElapsedMs)
{
    Turret.TurnCountdown = WrappingSub(Turret.TurnCountdown, ElapsedMs);
    if (Turret.TurnCountdown > 0)
    {
        return;
    }
    // Clamped at 0, so a long step never leaves a deficit that would make later turns come sooner.
    Turret.TurnCountdown = std::max(0, WrappingAdd(Turret.TurnCountdown, Turret.TurnTimeout));
    // The offset from facing to aim, wrapped into 0..23. With Facing 20 and Aim 2, Turn is
    // wrap(-18) = 6, so Facing goes to 21. With Aim 8, Turn is 12, the tie, and Facing also goes
    // to 21.
    const int32_t Turn = WrapDirectionIndex(Turret.AimDirection - Turret.Facing);
    if (Turn != 0)
    {
        Turret.Facing = WrapDirectionIndex(Turret.Facing + (Turn <= 12 ? 1 : -1));
    }
}

// Turning, aiming and the fire decision toward a target inside the
// engagement radius. True when the target is within fire range.
bool EngageNearTarget(FTurretTick& Tick, FVector2 Delta, float Distance)
{
    FTurret& Turret = Tick.Turret;
    // Turning uses the aim from before this step's update below, so facing follows the previous
    // tick's direction to the target.
    StepFacing(Turret, Tick.ElapsedMs);
    const int32_t Toward = FindDirection(Delta);
    // A zero delta gives NoDirection and keeps the old aim.
    if (Toward != NoDirection)
    {
        Turret.AimDirection = Toward;
    }
    const FWeaponClass* Class = FindWeaponClass(Tick.WorldState, Turret.Weapon.ClassIndex);
    if (Class == nullptr)
    {
        return false;
    }
    // The range is truncated before it is squared. A FireRange of 100.7 gives 100, so RangeSq is
    // 10000.
    const float Range = static_cast<float>(TruncateToInt32(Class->FireRange));
    const float RangeSq = Range * Range;
    // Distance is the squared distance from StepEngaged, compared with the squared range after
    // both are truncated to unsigned.
    if (TruncateToUInt32(Distance) > TruncateToUInt32(RangeSq))
    {
        // An invisible turret stays invisible while the target is out of range.
        if (Tick.Object.bVisibleWhenFiring)
        {
            Tick.Object.bInvisible = 1;
        }
        return false;
    }
    // Fires only when the weapon allows it and the turret already faces the exact direction to the
    // target.
    Turret.bFireNow = WeaponMayFire(Tick.WorldState, Turret.Weapon, *Class) && Toward == Turret.Facing;
    UpdateFireSlope(Turret.Weapon, *Class, true);
    if (Tick.Object.bVisibleWhenFiring)
    {
        // A turret that shows itself when firing is visible only while it faces the target.
        Tick.Object.bInvisible = Toward != Turret.Facing;
    }
    return true;
}

// True when the target is within fire range.
bool StepEngaged(FTurretTick& Tick, const FPlayerView& Player, FVector2 Delta)
{
    FTurret& Turret = Tick.Turret;
    // With several players a disabled target ends the engagement. A single disabled player stays
    // engaged.
    if (Tick.Players.size() > 1 && Player.Motion->bDisabled)
    {
        Turret.bLineOfFire = 0;
        return false;
    }
    // A target that moved at all is tested again from a new scan.
    if (Turret.ScanCountdown < 1)
    {
        // Position is compared with the point Scan stored. An unmoved target only rearms the scan
        // countdown and is not engaged on this step.
        if (Player.Motion->Position == Turret.TargetPoint)
        {
            Turret.ScanCountdown = WrappingAdd(Turret.ScanCountdown, Turret.ScanDelay);
        }
        else
        {
            Turret.bLineOfFire = 0;
        }
        return false;
    }
    Turret.ScanCountdown = WrappingSub(Turret.ScanCountdown, Tick.ElapsedMs);
    if (Player.State != nullptr)
    {
        // The player is flagged as targeted on every engaged step, before any range check.
        Player.State->Weapons.bTargeted = true;
    }
    // Squared distance, summed in double precision and rounded once to float.
    const float Distance =
        static_cast<float>(static_cast<double>(Delta.X) * Delta.X + static_cast<double>(Delta.Y) * Delta.Y);
    // MinDistance is truncated and squared. A MinDistance of 50.9 gives 2500, and targets farther
    // away than that are not engaged.
    const uint32_t Engagement = static_cast<uint32_t>(TruncateToInt32(Turret.MinDistance));
    if (static_cast<float>(Engagement * Engagement) < Distance)
    {
        return false;
    }
    return EngageNearTarget(Tick, Delta, Distance);
}

// The scan's distance: summed in double precision and rounded once, both for
// the order of the players and for the range test.
float ScanDistance(FVector2 Player, FVector2 Here)
{
    const double X = static_cast<double>(Player.X) - Here.X;
    const double Y = static_cast<double>(Player.Y) - Here.Y;
    return static_cast<float>(X * X + Y * Y);
}

bool CanTarget(const FTurretTick& Tick, const FPlayerView& Player, float Distance)
{
    const FObject& Object = Tick.Object;
    const FTurret& Turret = Tick.Turret;
    const FMotionState& Motion = *Player.Motion;
    // The sensor range is truncated to an integer before squaring, so it matches ScanDistance's
    // squared units.
    const float RangeSq = static_cast<float>(WrappingSquare(TruncateToInt32(Turret.SensorRange)));
    const FVector2 Delta{Motion.WorldPosition.X - Object.Motion.WorldPosition.X,
                         Motion.WorldPosition.Y - Object.Motion.WorldPosition.Y};
    // The vision sector is measured from the turret's fixed placement Direction, not from its
    // current Facing. The delta here only serves the direction test.
    return RangeSq >= Distance && DirectionDistance(Turret.Direction, FindDirection(Delta)) <= Turret.VisionSector &&
           !Motion.bInvisible && !Motion.bDisabled;
}

struct FPlayerDistance
{
    size_t Index = 0;
    float Distance = 0.0f;
};

// Players nearest first; equal distances keep the list order.
std::vector<FPlayerDistance> PlayersByDistance(const FTurretTick& Tick)
{
    std::vector<FPlayerDistance> Order;
    for (size_t Index = 0; Index < Tick.Players.size(); ++Index)
    {
        // Players without a Motion are left out of the order.
        if (const FMotionState* Motion = Tick.Players[Index].Motion)
        {
            Order.push_back({Index, ScanDistance(Motion->WorldPosition, Tick.Object.Motion.WorldPosition)});
        }
    }
    std::stable_sort(Order.begin(), Order.end(),
                     [](const FPlayerDistance& A, const FPlayerDistance& B) { return A.Distance < B.Distance; });
    return Order;
}

void Scan(FTurretTick& Tick)
{
    FTurret& Turret = Tick.Turret;
    // Between scans the countdown only runs down.
    if (Turret.ScanCountdown >= 1)
    {
        Turret.ScanCountdown = WrappingSub(Turret.ScanCountdown, Tick.ElapsedMs);
        return;
    }
    Turret.ScanCountdown = WrappingAdd(Turret.ScanCountdown, Turret.ScanDelay);
    // Cleared first, so a scan that finds nobody leaves no target, and ConsideredPlayer falls back
    // to the nearest player.
    Turret.bHasTarget = 0;
    for (const FPlayerDistance& Candidate : PlayersByDistance(Tick))
    {
        const FPlayerView& Player = Tick.Players[Candidate.Index];
        // The nearest player that is targetable and for whom a route search can begin is chosen;
        // farther players are tried only if nearer ones fail.
        if (!CanTarget(Tick, Player, Candidate.Distance) ||
            !Turret.Route.Begin(Tick.Object.Motion.WorldPosition, Player.Motion->WorldPosition))
        {
            continue;
        }
        // Searching makes the next step run TestLineOfFire. A request countdown of 0 makes that
        // first pass happen at once.
        Turret.bSearching = 1;
        Turret.RequestCountdown = 0;
        Turret.TargetId = Player.PlacedIndex;
        Turret.bHasTarget = 1;
        // The movement check in StepEngaged compares against this point.
        Turret.TargetPoint = Player.Motion->Position;
        return;
    }
}

void StepTurret(FTurretTick& Tick)
{
    FTurret& Turret = Tick.Turret;
    const FPlayerView* Player = ConsideredPlayer(Tick);
    if (Player == nullptr)
    {
        return;
    }
    const FVector2 Here = Tick.Object.Motion.WorldPosition;
    const FVector2 Delta{Player->Motion->WorldPosition.X - Here.X, Player->Motion->WorldPosition.Y - Here.Y};
    // Cleared every step, so a shot happens only when EngageNearTarget set the flag in this same
    // step.
    Turret.bFireNow = 0;
    bool bInRange = false;
    // The step that runs the line-of-fire test does nothing else: its retry
    // timer holds the full scan delay until the next step.
    if (Turret.bSearching)
    {
        TestLineOfFire(Tick);
    }
    else
    {
        if (Turret.bLineOfFire)
        {
            bInRange = StepEngaged(Tick, *Player, Delta);
        }
        // A target dropped by the check above is looked for again in this
        // same step.
        if (!Turret.bLineOfFire)
        {
            Scan(Tick);
        }
    }
    // The slope starts steep again once the turret is not firing.
    const FWeaponClass* Class = FindWeaponClass(Tick.WorldState, Turret.Weapon.ClassIndex);
    if (!bInRange && Class != nullptr)
    {
        UpdateFireSlope(Turret.Weapon, *Class, false);
    }
    if (Turret.bFireNow)
    {
        // The shot leaves along the turret's current Facing.
        const FFireOrigin Origin = EnemyFireOrigin(Tick.Object, FVector2{}, Turret.Facing);
        if (FireWeapon(Tick.WorldState, Turret.Weapon, Origin, &Turret.Ammo) == FireFired)
        {
            // Set only when the weapon actually fired; this file never clears it.
            Turret.bFireStarted = 1;
        }
    }
}
} // namespace

void UpdateTurrets(FWorld& WorldState, int32_t ElapsedMs, const FTerrainCollision& Collision, const FLevel& Level,
                   std::span<FObject> Objects, std::span<const FPlayerView> Players)
{
    // Built once per call and shared by every turret stepped below.
    FEnemyObstacles Obstacles;
    for (FObject& Object : Objects)
    {
        if (!Object.Turret || IsIdleBase(Level, Object.PlacedIndex))
        {
            continue;
        }
        FTurretTick Tick{WorldState, Object, *Object.Turret, ElapsedMs, Collision, Players, Obstacles};
        StepTurret(Tick);
    }
}
