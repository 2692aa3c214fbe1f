/*
 * Turns terrain shapes into obstacle boxes once per AI call, runs one pass of a follower's route
 * search against them, and moves the follower from leg to leg of the route it gets.
 * FEnemyObstacles::Get builds the boxes and their index on first use, so every RequestRoute call
 * sharing one cache searches the same boxes. RequestRoute installs a found route and calls
 * AdvanceLeg, which fills the follower's leg fields through SetLeg. StillNearLeg and IsOnLastLeg
 * then read those fields and the path's SegmentIndex while the leg is driven.
 */
#include "Game/Ai/EnemyRoutes.h"

#include "Core/Directions.h"
#include "Game/Terrain/TerrainCollision.h"

#include <algorithm>
#include <utility>

namespace
{
FObstacleBox BoxAroundShape(const FTerrainShape& Shape)
{
    // PointCount is capped by the points actually stored, so a larger count never reads past them:
    // PointCount 7 with 5 points stored uses 5.
    const size_t Count = std::clamp<uint64_t>(Shape.PointCount, 1, Shape.Points.size());
    FObstacleBox Box;
    Box.MinX = Box.MaxX = Shape.Points[0].X;
    Box.MinY = Box.MaxY = Shape.Points[0].Y;
    for (size_t Index = 1; Index < Count; ++Index)
    {
        const FVector2 Point = Shape.Points[Index];
        Box.MinX = std::min(Box.MinX, Point.X);
        Box.MinY = std::min(Box.MinY, Point.Y);
        Box.MaxX = std::max(Box.MaxX, Point.X);
        Box.MaxY = std::max(Box.MaxY, Point.Y);
    }
    Box.Water = Shape.Water;
    return Box;
}

// Inside [min(A, B) - Margin, max(A, B) + Margin].
bool WithinSpan(float Value, float A, float B, double Margin)
{
    // Example: Value 12, A 20, B 5, Margin 3 accepts 2..23, so 12 is inside; the order of A and B
    // does not matter.
    return Value >= std::min(A, B) - Margin && Value <= std::max(A, B) + Margin;
}
} // namespace

const FRouteObstacleCache& FEnemyObstacles::Get(const FTerrainCollision& Collision)
{
    // Built only on the first call; later calls return the same index whatever Collision is
    // passed, so one FEnemyObstacles serves a single terrain.
    if (!bBuilt)
    {
        // The boxes are stored before the index is rebuilt from them, and the index views Boxes,
        // so Boxes must not be reassigned afterwards.
        Boxes = BuildRouteObstacles(Collision);
        Index.Rebuild(Boxes);
        bBuilt = true;
    }
    return Index;
}

std::vector<FObstacleBox> BuildRouteObstacles(const FTerrainCollision& Collision)
{
    std::vector<FObstacleBox> Boxes;
    // Reserving the shape count means the push_backs below never reallocate.
    Boxes.reserve(Collision.Shapes.size());
    for (const FTerrainShape& Shape : Collision.Shapes)
    {
        Boxes.push_back(BoxAroundShape(Shape));
    }
    return Boxes;
}

int32_t RequestRoute(FObject& Object, FRouteFollower& Follower, FEnemyObstacles& Cache,
                     const FTerrainCollision& Collision, float MaxDistance, bool& bAssigned)
{
    // Cleared first so every early return reports that no route was taken.
    bAssigned = false;
    const FRouteObstacleCache& Obstacles = Cache.Get(Collision);
    const float Radius = Object.Props.Radius;
    const int32_t Status = Follower.Route.FindRouteCached(Obstacles, Radius, MaxDistance, 0);
    // Only a status reporting a found route goes on to pick one; running, failed and any other
    // status return as they are.
    if (Status != RouteSearchFound && Status != RouteSearchRunningFound)
    {
        return Status;
    }
    std::optional<FRoute> Best = Follower.Route.PickBestRouteCached(Obstacles, Radius);
    if (!Best)
    {
        return Status;
    }
    // The old path is kept so it can come back if the new one yields no first leg. The new path
    // starts at segment 0, and AdvanceLeg sets leg 0 -> 1 and moves the index to 1.
    std::optional<FRoute> Previous = std::move(Follower.Path);
    Follower.Path = std::move(Best);
    Follower.Path->SegmentIndex = 0;
    bAssigned = AdvanceLeg(Follower);
    if (!bAssigned)
    {
        // A rejected route leaves the follower on the path it had before.
        Follower.Path = std::move(Previous);
    }
    return Status;
}

bool AdvanceLeg(FRouteFollower& Follower)
{
    if (!Follower.Path)
    {
        return false;
    }
    FRoute& Path = *Follower.Path;
    // SegmentIndex counts the points already passed. With 3 points, index 0 makes the leg 0 -> 1
    // and the index 1, and index 1 makes the leg 1 -> 2 and the index 2. Index 2 moves to 3 and
    // returns false, which IsOnLastLeg and HasArrived read as used up.
    const uint64_t Index = Path.SegmentIndex;
    const uint64_t Count = Path.Points.size();
    if (Index >= Count)
    {
        return false;
    }
    Path.SegmentIndex = Index + 1;
    if (Index + 1 >= Count)
    {
        return false;
    }
    SetLeg(Follower, Path.Points[Index], Path.Points[Index + 1]);
    // A leg whose direction is NoDirection counts as failure, even though the index has already
    // moved on.
    return Follower.LegDirection != NoDirection;
}

void SetLeg(FRouteFollower& Follower, FVector2 Start, FVector2 End)
{
    const FVector2 Leg{End.X - Start.X, End.Y - Start.Y};
    Follower.LegStart = Start;
    Follower.LegEnd = End;
    Follower.LegVector = Leg;
    // The squared length is summed in double, then narrowed to float; SidewaysCorrection divides
    // by it.
    Follower.LegLengthSq = static_cast<float>(static_cast<double>(Leg.Y) * Leg.Y + static_cast<double>(Leg.X) * Leg.X);
    Follower.LegDirection = FindDirection(Leg);
}

bool StillNearLeg(FObject& Object, FRouteFollower& Follower)
{
    // Example: radius 10 and inertia speed 4 give 24 units of slack on each side of the leg's
    // bounding box.
    const float Margin =
        static_cast<float>(2.0 * Object.Props.Radius + static_cast<double>(Object.Motion.InertiaSpeed));
    const FVector2 Where = Object.Motion.WorldPosition;
    const bool bNear = WithinSpan(Where.X, Follower.LegStart.X, Follower.LegEnd.X, Margin) &&
                       WithinSpan(Where.Y, Follower.LegStart.Y, Follower.LegEnd.Y, Margin);
    FMobilePart& Mobile = *Object.Mobile;
    if (bNear)
    {
        // Bit 1 of AiFlags records being on the leg. Leaving the leg clears the bit and stops both
        // searching and following, so the part's next step starts from its countdown.
        Mobile.AiFlags |= 1u;
        return true;
    }
    Mobile.AiFlags &= ~1u;
    Follower.bSearching = 0;
    Follower.bFollowing = 0;
    return false;
}

int DirectionOfScreenVector(FVector2 Vector)
{
    // A zero vector returns NoDirection at once, before the projection.
    if (Vector == FVector2{})
    {
        return NoDirection;
    }
    constexpr double Scale = 35.7770881652832;
    // Y is weighted twice as much as X in the sum and the difference. For example, (64, 32) gives
    // Along 2 and Across 0 before scaling.
    const double Along = static_cast<double>(Vector.Y) * (1.0 / 32.0) + static_cast<double>(Vector.X) * (1.0 / 64.0);
    const double Across = static_cast<double>(Vector.Y) / 32.0 - static_cast<double>(Vector.X) / 64.0;
    return FindDirection({static_cast<float>(Along * Scale), static_cast<float>(Across * Scale)});
}

bool IsOnLastLeg(const FRouteFollower& Follower)
{
    // False with no path. With 2 points and index 1, the single leg is the last one.
    return Follower.Path && Follower.Path->SegmentIndex + 1 >= Follower.Path->Points.size();
}
