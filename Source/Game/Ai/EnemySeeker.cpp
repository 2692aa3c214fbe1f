/*
 * Runs the seeker part of a mobile enemy for one tick. It cycles through scanning for the nearest
 * visible player (or a guardian's home point), searching a route toward it pass by pass, and
 * following that route while checking that the target has not moved off. StepSeekerPart dispatches
 * on the follower's bFollowing and bSearching flags. ScanForTarget, SearchTowardGoal, FollowTarget
 * and StillNearLeg set and clear those flags. The target is remembered in the seeker part by its
 * placed index, cell and point, and it is looked up again on each tick.
 */
#include "Core/Directions.h"
#include "Core/Truncation.h"
#include "Game/Ai/EnemyFiring.h"
#include "Game/Ai/EnemyParts.h"
#include "Game/Ai/EnemyRoutes.h"
#include "Game/Ai/EnemySteering.h"
#include "Game/Ai/EnemyTimers.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/WorldSupport.h"
#include "Services/PlayerView.h"

#include <array>
#include <optional>

namespace
{
std::array<uint32_t, 2> CellOf(FVector2 Position)
{
    // Cells are 64 wide and 32 high. The truncated coordinate is read as unsigned before dividing:
    // (130, 70) is cell (2, 2).
    return {static_cast<uint32_t>(TruncateToInt32(Position.X)) / 64u,
            static_cast<uint32_t>(TruncateToInt32(Position.Y)) / 32u};
}

// At each check the target must not have left the cell it was chosen in; on
// the last leg it must not have moved at all.
bool TargetStayed(const FSeekerPart& Seeker, const FMotionState* Target)
{
    // A target no longer found among the players counts as moved.
    if (Target == nullptr)
    {
        return false;
    }
    if (IsOnLastLeg(Seeker.Follower))
    {
        // On the last leg, the exact Position stored at scan time must still match.
        return Target->Position == Seeker.TargetPoint;
    }
    return CellOf(Target->Position) == Seeker.TargetTile;
}

void FollowTarget(FEnemyTick& Tick, FSeekerPart& Seeker, const FPlayerView* View)
{
    FRouteFollower& Follower = Seeker.Follower;
    const FMotionState* Target = View != nullptr ? View->Motion : nullptr;
    // The countdown runs down while following. When it reaches zero, the target is checked once
    // and either a new ScanDelay period begins or following stops, with no steering that tick.
    if (Follower.Countdown < 1)
    {
        if (TargetStayed(Seeker, Target))
        {
            // Adding rather than assigning carries any overshoot below zero into the next period:
            // countdown -3 with delay 500 becomes 497.
            Follower.Countdown = WrappingAdd(Follower.Countdown, Follower.ScanDelay);
        }
        else
        {
            Follower.bFollowing = 0;
        }
        return;
    }
    Follower.Countdown = WrappingSub(Follower.Countdown, Tick.ElapsedMs);
    SteerAlongLeg(Tick.WorldState, Tick.Object, Follower, &Seeker, Target, Tick.ElapsedMs);
    if (View != nullptr && View->State != nullptr)
    {
        // The followed player's weapon state is flagged as targeted on every tick it is steered
        // toward.
        View->State->Weapons.bTargeted = true;
    }
}

// A spider walks only straight along one of the four axes.
bool IsSpiderRoute(const FRouteFollower& Follower)
{
    // Two points make a single leg, and LegDirection % 6 == 0 accepts only 0, 6, 12 or 18 of the
    // 24 directions.
    return Follower.Path && Follower.Path->Points.size() == 2 && Follower.LegDirection % 6 == 0;
}

bool SearchTowardGoal(FEnemyTick& Tick, FSeekerPart& Seeker)
{
    FMobilePart& Mobile = *Tick.Object.Mobile;
    FRouteFollower& Follower = Seeker.Follower;
    // Passes run at most once per RouteSearchPassMs; the time past zero is carried into the next
    // wait.
    Follower.RequestCountdown = WrappingSub(Follower.RequestCountdown, Tick.ElapsedMs);
    if (Follower.RequestCountdown > 0)
    {
        return false;
    }
    Follower.RequestCountdown = WrappingAdd(Follower.RequestCountdown, RouteSearchPassMs);
    bool bAssigned = false;
    const int32_t Status =
        RequestRoute(Tick.Object, Follower, Tick.Obstacles, Tick.Collision, Seeker.SensorRange, bAssigned);
    // A tracker searches on until the search ends; a seeker gives up a
    // search that one pass did not finish.
    if (Seeker.bTracker && Status == RouteSearchRunning)
    {
        // While a tracker's search keeps running, its scan countdown keeps running down too.
        Follower.Countdown = WrappingSub(Follower.Countdown, Tick.ElapsedMs);
        return false;
    }
    // A spider refuses any route that is not one axis-aligned leg, so it stays unassigned.
    if (bAssigned && Mobile.bSpider && !IsSpiderRoute(Follower))
    {
        Follower.bFollowing = 0;
        bAssigned = false;
    }
    // Any outcome other than a tracker's running search ends searching and starts a new ScanDelay
    // period.
    Follower.bSearching = 0;
    Follower.Countdown = WrappingAdd(Follower.Countdown, Follower.ScanDelay);
    if (bAssigned)
    {
        Follower.bFollowing = 1;
        // Taking a route sets bit 1 and clears bit 2. It also stops the patrol part's own search
        // and following, and returning true makes the other parts rest this tick.
        Mobile.AiFlags = (Mobile.AiFlags & ~2u) | 1u;
        if (Mobile.Patrol)
        {
            Mobile.Patrol->Follower.bSearching = 0;
            Mobile.Patrol->Follower.bFollowing = 0;
        }
        return true;
    }
    // Bit 2 is set when no route was taken and the search neither runs on nor failed outright, for
    // example a found route with no first leg or one a spider refused.
    if (Status != RouteSearchRunning && Status != RouteSearchFailed)
    {
        Mobile.AiFlags |= 2u;
    }
    return false;
}

// The nearest player the seeker can see: in range, in its vision sector
// (every direction for a guardian), neither invisible nor out of play.
std::optional<size_t> FindVisiblePlayer(const FObject& Object, const FSeekerPart& Seeker,
                                        std::span<const FPlayerView> Players)
{
    // The range is squared as a 32-bit register would square it: a range of 100 is compared as
    // 10000 against the float squared distance.
    const int32_t Range = TruncateToInt32(Seeker.bGuardian ? Seeker.GuardianRange : Seeker.SensorRange);
    const int32_t Sector = Seeker.bGuardian ? 12 : Seeker.VisionSector;
    const float RangeSq = static_cast<float>(WrappingSquare(Range));
    const FVector2 Here = Object.Motion.WorldPosition;
    std::optional<size_t> Best;
    float BestDistance = 0.0f;
    for (size_t Index = 0; Index < Players.size(); ++Index)
    {
        const FMotionState* Motion = Players[Index].Motion;
        if (Motion == nullptr || Motion->bInvisible || Motion->bDisabled)
        {
            continue;
        }
        const FVector2 Delta{Motion->WorldPosition.X - Here.X, Motion->WorldPosition.Y - Here.Y};
        const float Distance = Delta.Y * Delta.Y + Delta.X * Delta.X;
        // Squared distances are compared, so no square root is needed. Only a strictly smaller
        // distance replaces Best, so a tie keeps the earlier player.
        if (Distance > RangeSq || DirectionDistance(Object.Motion.Direction, FindDirection(Delta)) > Sector)
        {
            continue;
        }
        if (!Best || Distance < BestDistance)
        {
            Best = Index;
            BestDistance = Distance;
        }
    }
    return Best;
}

void ScanForTarget(FEnemyTick& Tick, FSeekerPart& Seeker)
{
    FObject& Object = Tick.Object;
    const std::optional<size_t> Found = FindVisiblePlayer(Object, Seeker, Tick.Players);
    // bHasTarget is rewritten by every scan, so a scan that finds nobody drops the old target.
    Seeker.bHasTarget = Found.has_value();
    std::optional<FVector2> Goal;
    if (Found)
    {
        const FPlayerView& View = Tick.Players[*Found];
        Seeker.TargetId = View.PlacedIndex;
        // Position feeds the cell and exact-point checks in TargetStayed, while the route goal
        // uses WorldPosition.
        Seeker.TargetPoint = View.Motion->Position;
        Seeker.TargetTile = CellOf(View.Motion->Position);
        Goal = View.Motion->WorldPosition;
    }
    else if (Seeker.bGuardian)
    {
        // With no player in sight, a guardian heads for its stored screen location, converted to
        // world space.
        Goal = ScreenToWorld(Seeker.GuardianLocation);
    }
    FRouteFollower& Follower = Seeker.Follower;
    // When there is no goal or Begin refuses, bit 2 of AiFlags is set and the part waits for the
    // next scan.
    if (Goal && Follower.Route.Begin(Object.Motion.WorldPosition, *Goal))
    {
        // A RequestCountdown of 0 lets the first search pass run on the very next step.
        Follower.RequestCountdown = 0;
        Follower.bSearching = 1;
        return;
    }
    Object.Mobile->AiFlags |= 2u;
}
} // namespace

bool StepSeekerPart(FEnemyTick& Tick)
{
    FObject& Object = Tick.Object;
    FMobilePart& Mobile = *Object.Mobile;
    FSeekerPart& Seeker = *Mobile.Seeker;
    FRouteFollower& Follower = Seeker.Follower;
    // The target is looked up by its placed index. A player no longer listed gives null, which
    // ends following at the next check.
    const FPlayerView* View = Seeker.bHasTarget ? FindPlayerByPlacedIndex(Tick.Players, Seeker.TargetId) : nullptr;
    // A follower that has drifted off its leg stops here, before Activity is set, because
    // StillNearLeg has already cleared both flags.
    if (Follower.bFollowing && !StillNearLeg(Object, Follower))
    {
        return false;
    }
    Mobile.Activity = Seeker.bTracker ? ActivityTracker : ActivitySeeker;
    if (Follower.bFollowing)
    {
        FollowTarget(Tick, Seeker, View);
        return false;
    }
    // Not following, so the on-leg bit is cleared whatever happens next.
    Mobile.AiFlags &= ~1u;
    if (Follower.bSearching)
    {
        return SearchTowardGoal(Tick, Seeker);
    }
    // A scan happens once per ScanDelay, and between scans the countdown only runs down.
    if (Follower.Countdown < 1)
    {
        Follower.Countdown = WrappingAdd(Follower.Countdown, Follower.ScanDelay);
        ScanForTarget(Tick, Seeker);
    }
    else
    {
        Follower.Countdown = WrappingSub(Follower.Countdown, Tick.ElapsedMs);
    }
    return false;
}
