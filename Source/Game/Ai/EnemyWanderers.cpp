/*
 * Runs the patrol and random-move parts of a mobile enemy for one tick. Both use
 * StepWandererRoute, which follows a taken route, runs route-search passes, and otherwise counts
 * down to the next goal. When it returns true, ChoosePatrolPoint picks the nearest or next point
 * on the level's patrol path, or ChooseRandomTarget draws an open floor cell near the object using
 * the world's random generator. Either one starts a search through BeginWandererSearch, which
 * later steps carry on. These parts steer with no target and no world, so they never reach the
 * fire check.
 */
#include "Core/Directions.h"
#include "Core/Truncation.h"
#include "Game/Ai/EnemyParts.h"
#include "Game/Ai/EnemyRoutes.h"
#include "Game/Ai/EnemySteering.h"
#include "Game/Ai/EnemyTimers.h"
#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Game/Terrain/TerrainCollision.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace
{
// Markers of a cell that is floor in all four halves, without water.
constexpr int32_t OpenFloorMarker = 255;
constexpr int RandomCellTries = 10;

// Following and searching as patrollers and random movers share them. True
// when the part rests and its countdown has run out: time for a new goal.
bool StepWandererRoute(FEnemyTick& Tick, FRouteFollower& Follower, uint32_t Activity, float MaxDistance)
{
    FObject& Object = Tick.Object;
    FMobilePart& Mobile = *Object.Mobile;
    const int32_t Elapsed = Tick.ElapsedMs;
    if (Follower.bFollowing)
    {
        // Drifting off the leg ends following and zeroes the countdown, so the next step at once
        // asks for a new goal.
        if (!StillNearLeg(Object, Follower))
        {
            Follower.Countdown = 0;
            return false;
        }
        // Following lasts one ScanDelay period; once the countdown runs out, the route is dropped
        // even if unfinished.
        if (Follower.Countdown < 1)
        {
            Follower.bFollowing = 0;
        }
        else
        {
            Follower.Countdown = WrappingSub(Follower.Countdown, Elapsed);
            SteerAlongLeg(nullptr, Object, Follower, nullptr, nullptr, Elapsed);
        }
        Mobile.Activity = Activity;
        return false;
    }
    Mobile.AiFlags &= ~1u;
    Mobile.Activity = Activity;
    if (Follower.bSearching)
    {
        // Search passes are spaced by RouteSearchPassMs, with any overshoot carried into the next
        // wait.
        Follower.RequestCountdown = WrappingSub(Follower.RequestCountdown, Elapsed);
        if (Follower.RequestCountdown > 0)
        {
            return false;
        }
        Follower.RequestCountdown = WrappingAdd(Follower.RequestCountdown, RouteSearchPassMs);
        bool bAssigned = false;
        const int32_t Status = RequestRoute(Object, Follower, Tick.Obstacles, Tick.Collision, MaxDistance, bAssigned);
        // Unlike the seeker, both wanderers keep searching while a pass reports running.
        if (Status == RouteSearchRunning)
        {
            Follower.Countdown = WrappingSub(Follower.Countdown, Elapsed);
            return false;
        }
        Follower.bFollowing = bAssigned;
        // A taken route sets bits 1 and 2 of AiFlags; otherwise only bit 2 is cleared.
        Mobile.AiFlags = bAssigned ? Mobile.AiFlags | 3u : Mobile.AiFlags & ~2u;
        Follower.bSearching = 0;
        Follower.Countdown = WrappingAdd(Follower.Countdown, Follower.ScanDelay);
        return false;
    }
    // Resting: once the countdown is out, a new period starts and true tells the caller to pick a
    // goal.
    if (Follower.Countdown < 1)
    {
        Follower.Countdown = WrappingAdd(Follower.Countdown, Follower.ScanDelay);
        return true;
    }
    Follower.Countdown = WrappingSub(Follower.Countdown, Elapsed);
    return false;
}

void BeginWandererSearch(FObject& Object, FRouteFollower& Follower, FVector2 ScreenGoal)
{
    // The goal is a screen point converted to world space. If Begin refuses, no search starts and
    // the part rests for another period.
    if (Follower.Route.Begin(Object.Motion.WorldPosition, ScreenToWorld(ScreenGoal)))
    {
        Follower.RequestCountdown = 0;
        Follower.bSearching = 1;
        return;
    }
    Object.Mobile->AiFlags &= ~2u;
}

// By the distance along the grid lines; the higher index wins a tie.
int32_t NearestPatrolPoint(const std::vector<FPathPoint>& Points, FVector2 Position)
{
    // Coordinates are truncated to whole units and distances summed in 64 bits. From (10, 10),
    // points (0, 0) and (20, 20) both lie 20 away; the scan runs downward with a strict
    // comparison, so the later index wins.
    const int64_t X = TruncateToInt32(Position.X);
    const int64_t Y = TruncateToInt32(Position.Y);
    int32_t Best = static_cast<int32_t>(Points.size()) - 1;
    int64_t BestDistance = std::numeric_limits<int64_t>::max();
    for (int32_t Index = Best; Index >= 0; --Index)
    {
        const int64_t Distance = std::llabs(X - Points[Index].X) + std::llabs(Y - Points[Index].Y);
        if (Distance < BestDistance)
        {
            Best = Index;
            BestDistance = Distance;
        }
    }
    return Best;
}

// A closed path wraps round; an open one turns back at its ends. A one-point
// open path would turn to point -1: the index stays on the path.
int32_t NextPatrolPoint(FPatrolState& Patrol, int32_t Count)
{
    // Example with 4 points: moving forward from index 3 reaches 4, which is out of range. An open
    // path flips direction and takes 2, and a closed one wraps to 0.
    const int32_t Step = Patrol.bReverse ? -1 : 1;
    int32_t Next = Patrol.PointIndex + Step;
    if (Next < 0 || Next >= Count)
    {
        if (Patrol.bClosed)
        {
            Next = Patrol.bReverse ? Count - 1 : 0;
        }
        else
        {
            Patrol.bReverse = !Patrol.bReverse;
            Next = Patrol.PointIndex - Step;
        }
    }
    return std::clamp(Next, 0, Count - 1);
}

bool HasArrived(const FRouteFollower& Follower)
{
    // Arrived means the points are used up and the last ArriveState was odd (1 or 3), as FollowLeg
    // leaves it after taking the last point.
    return Follower.Path && Follower.Path->SegmentIndex >= Follower.Path->Points.size() &&
           (Follower.ArriveState & 1) != 0;
}

void ChoosePatrolPoint(FEnemyTick& Tick, FPatrolState& Patrol)
{
    FMobilePart& Mobile = *Tick.Object.Mobile;
    const auto& Paths = Tick.Level.PatrolPaths;
    // Without a valid path index, bits 1 and 2 are both cleared and no search starts.
    if (!Patrol.PathIndex || *Patrol.PathIndex >= Paths.size())
    {
        Mobile.AiFlags &= ~3u;
        return;
    }
    const std::vector<FPathPoint>& Points = Paths[*Patrol.PathIndex].Points;
    const int32_t Count = static_cast<int32_t>(std::min<size_t>(Points.size(), std::numeric_limits<int32_t>::max()));
    if (Count == 0)
    {
        Mobile.AiFlags &= ~2u;
        return;
    }
    // The first choice joins the path at its nearest point. Afterwards the index moves on only
    // once the previous point was reached; otherwise the same point is searched again.
    if (!Patrol.bStarted)
    {
        Patrol.PointIndex = NearestPatrolPoint(Points, Tick.Object.Motion.Position);
        Patrol.bStarted = 1;
    }
    else if (HasArrived(Patrol.Follower))
    {
        Patrol.PointIndex = NextPatrolPoint(Patrol, Count);
    }
    // Clamped again so an index kept from earlier choices is valid for this path's count.
    Patrol.PointIndex = std::clamp(Patrol.PointIndex, 0, Count - 1);
    const FPathPoint& Point = Points[Patrol.PointIndex];
    Patrol.TargetPoint = {static_cast<float>(Point.X), static_cast<float>(Point.Y)};
    BeginWandererSearch(Tick.Object, Patrol.Follower, Patrol.TargetPoint);
}

// A cell whose 5 x 5 block (clipped to the grid) is floor throughout.
bool IsOpenFloor(const FTerrainCollision& Collision, int64_t Column, int64_t Row)
{
    // Markers are stored column by column, so cell (C, R) is entry C * Rows + R; a marker array
    // smaller than the grid rejects every cell.
    const int64_t Columns = static_cast<int64_t>(Collision.Columns);
    const int64_t Rows = static_cast<int64_t>(Collision.Rows);
    if (Column < 0 || Row < 0 || Column >= Columns || Row >= Rows ||
        Collision.Markers.size() < Collision.Columns * Collision.Rows)
    {
        return false;
    }
    // At the edges the block is clipped, so corner cell (0, 0) checks only the 3 x 3 cells inside
    // the grid.
    for (int64_t C = std::max<int64_t>(0, Column - 2); C <= std::min(Columns - 1, Column + 2); ++C)
    {
        for (int64_t R = std::max<int64_t>(0, Row - 2); R <= std::min(Rows - 1, Row + 2); ++R)
        {
            if (Collision.Markers[C * Rows + R] != OpenFloorMarker)
            {
                return false;
            }
        }
    }
    return true;
}

struct FCellWindow
{
    int64_t First = 0;
    int32_t Count = 0;
};

// Cells Centre - Reach .. Centre + Reach, clipped to the grid.
FCellWindow ClipWindow(int64_t Centre, int64_t Reach, int64_t Cells)
{
    const int64_t First = std::max<int64_t>(0, Centre - Reach);
    const int64_t Last = std::min(Cells - 1, Centre + Reach);
    // Count is clamped into the int32 range. Centre 1, Reach 3 and 10 cells give the window 0..4,
    // count 5.
    const int64_t Count =
        std::clamp<int64_t>(Last - First + 1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return {First, static_cast<int32_t>(Count)};
}

std::optional<FVector2> PickOpenCell(FRandom& Random, const FTerrainCollision& Collision, FVector2 Position,
                                     float Range)
{
    // A range of 0 draws from the whole grid. Otherwise the window is centred on the object's cell
    // and spans the range rounded to whole cells: range 100 reaches (100 + 32) / 64 = 2 columns
    // and (100 + 16) / 32 = 3 rows each way.
    const int64_t Reach = TruncateToInt32(Range);
    // Grid sizes are capped at 2^30 so they fit the int32 window counts.
    const int64_t Columns = static_cast<int64_t>(std::min<uint64_t>(Collision.Columns, 1u << 30));
    const int64_t Rows = static_cast<int64_t>(std::min<uint64_t>(Collision.Rows, 1u << 30));
    FCellWindow ColumnWindow{0, static_cast<int32_t>(Columns)};
    FCellWindow RowWindow{0, static_cast<int32_t>(Rows)};
    if (Reach != 0)
    {
        const int64_t Column = static_cast<uint32_t>(TruncateToInt32(Position.X)) / 64u;
        const int64_t Row = static_cast<uint32_t>(TruncateToInt32(Position.Y)) / 32u;
        ColumnWindow = ClipWindow(Column, (Reach + 32) / 64, Columns);
        RowWindow = ClipWindow(Row, (Reach + 16) / 32, Rows);
    }
    // Only RandomCellTries draws are made; if none lands on open floor, nullopt means no target
    // this time.
    for (int Try = 0; Try < RandomCellTries; ++Try)
    {
        const int64_t Column = ColumnWindow.First + Random.Draw(ColumnWindow.Count);
        const int64_t Row = RowWindow.First + Random.Draw(RowWindow.Count);
        if (IsOpenFloor(Collision, Column, Row))
        {
            // The target is the cell's centre: cell (2, 3) gives (160, 112).
            return FVector2{static_cast<float>(64 * Column + 32), static_cast<float>(32 * Row + 16)};
        }
    }
    return std::nullopt;
}

void ChooseRandomTarget(FEnemyTick& Tick, FRandomMoveState& Move, FRandom& Random)
{
    FObject& Object = Tick.Object;
    FRouteFollower& Follower = Move.Follower;
    // A target not reached is tried once more before another is drawn;
    // one reached, or nearly, gives way to a new one at once.
    bool bNewTarget = true;
    if (!IsOnLastLeg(Follower))
    {
        // A previous target with both coordinates non-zero is retried once: RetryCount goes from 0
        // to 1 and the old target stands. The next miss resets the count to 0 and draws a new one.
        if (Move.TargetPoint.X != 0.0f && Move.TargetPoint.Y != 0.0f && WrappingAdd(Move.RetryCount, 1) < 2)
        {
            Move.RetryCount = WrappingAdd(Move.RetryCount, 1);
            bNewTarget = false;
        }
        else
        {
            Move.RetryCount = 0;
        }
    }
    if (bNewTarget)
    {
        const std::optional<FVector2> Cell = PickOpenCell(Random, Tick.Collision, Object.Motion.Position, Move.Range);
        if (!Cell)
        {
            // No open cell was found, so bit 2 is cleared and no search begins.
            Object.Mobile->AiFlags &= ~2u;
            return;
        }
        Move.TargetPoint = *Cell;
    }
    BeginWandererSearch(Object, Follower, Move.TargetPoint);
}
} // namespace

void StepPatrolPart(FEnemyTick& Tick)
{
    FPatrolState& Patrol = *Tick.Object.Mobile->Patrol;
    if (StepWandererRoute(Tick, Patrol.Follower, ActivityPatrol, 0.0f))
    {
        ChoosePatrolPoint(Tick, Patrol);
    }
}

void StepRandomPart(FEnemyTick& Tick, FWorld& WorldState)
{
    FRandomMoveState& Move = *Tick.Object.Mobile->Random;
    if (StepWandererRoute(Tick, Move.Follower, ActivityRandom, Move.Range))
    {
        // Cells are drawn from the world's shared generator, so the order in which objects draw
        // affects which cells each gets.
        ChooseRandomTarget(Tick, Move, WorldState.Random);
    }
}
