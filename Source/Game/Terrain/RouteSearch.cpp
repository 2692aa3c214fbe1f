/*
 * Searches for a route from a start to a goal around obstacle boxes, one pass per call, with all
 * state kept in FRouteSearch. Begin seeds one straight candidate. Each FindRoute or
 * FindRouteCached call runs an FRoutePass over the candidates. A pass moves each unfinished
 * candidate on by one segment when that segment is clear. Otherwise it replaces the candidate with
 * branches through usable corners of the blocking box's widened outline. Visited corners are
 * shared by all candidates across passes so no corner is inserted twice, and the returned code
 * says whether any candidate is still running.
 */
#include "Game/Terrain/RouteSearch.h"

#include <cmath>

namespace
{

bool IsFinite(FVector2 Point)
{
    return std::isfinite(Point.X) && std::isfinite(Point.Y);
}

float Lowered(float Value, float Radius)
{
    // Outline edges lie Radius plus a margin of 8 outside the box, computed in double: MinX 100
    // with Radius 4 gives 88, and MaxX 200 gives 212.
    return static_cast<float>(static_cast<double>(Value) - static_cast<double>(Radius) - 8.0);
}

float Raised(float Value, float Radius)
{
    return static_cast<float>(static_cast<double>(Value) + static_cast<double>(Radius) + 8.0);
}

struct FOutline
{
    FVector2 Lo;
    FVector2 Hi;
};

// The box grown by the radius and a margin: the corners a route may turn at.
FOutline WidenedOutline(const FObstacleBox& Box, float Radius)
{
    return {{Lowered(Box.MinX, Radius), Lowered(Box.MinY, Radius)},
            {Raised(Box.MaxX, Radius), Raised(Box.MaxY, Radius)}};
}

FVector2 CornerPoint(const FOutline& Outline, uint32_t Corner)
{
    // Corner bits match CornersFromSides: 2 and 8 take the outline's max X, and 4 and 8 take its
    // max Y.
    const bool bMaxX = Corner == 2 || Corner == 8;
    const bool bMaxY = Corner == 4 || Corner == 8;
    return {bMaxX ? Outline.Hi.X : Outline.Lo.X, bMaxY ? Outline.Hi.Y : Outline.Lo.Y};
}

// When A lies in the margin band beside a corner of the box on both axes, that corner's neighbours.
uint32_t BandSides(FVector2 A, const FObstacleBox& Box, const FOutline& Outline)
{
    // Example: A at (95, 97), beside a box from (100,100) whose outline starts at (88,88), lies in
    // both bands and gives Left and Below.
    uint32_t XBand = 0;
    if (Outline.Lo.X < A.X && A.X <= Box.MinX)
    {
        XBand = RouteSideLeft;
    }
    else if (Box.MaxX <= A.X && A.X < Outline.Hi.X)
    {
        XBand = RouteSideRight;
    }
    uint32_t YBand = 0;
    if (Outline.Lo.Y < A.Y && A.Y <= Box.MinY)
    {
        YBand = RouteSideBelow;
    }
    else if (Box.MaxY <= A.Y && A.Y < Outline.Hi.Y)
    {
        YBand = RouteSideAbove;
    }
    return XBand != 0 && YBand != 0 ? XBand | YBand : 0;
}

constexpr uint32_t XSides = RouteSideLeft | RouteSideRight;
constexpr uint32_t YSides = RouteSideBelow | RouteSideAbove;
constexpr uint32_t Outside = RouteSideOutsideX | RouteSideOutsideY;

// For A and B on opposite sides of the box, this gives the corners on B's side at A's other-axis
// sides. A Left and Below with B Right and Above gives corner 2 from the X pair and corner 4 from
// the Y pair.
uint32_t CornersAcross(uint32_t A, uint32_t B)
{
    uint32_t Corners = 0;
    if ((A & RouteSideLeft) && (B & RouteSideRight))
    {
        Corners |= CornersFromSides((A & YSides) | RouteSideRight);
    }
    else if ((A & RouteSideRight) && (B & RouteSideLeft))
    {
        Corners |= CornersFromSides((A & YSides) | RouteSideLeft);
    }
    if ((A & RouteSideBelow) && (B & RouteSideAbove))
    {
        Corners |= CornersFromSides((A & XSides) | RouteSideAbove);
    }
    else if ((A & RouteSideAbove) && (B & RouteSideBelow))
    {
        Corners |= CornersFromSides((A & XSides) | RouteSideBelow);
    }
    return Corners;
}

uint32_t CornersToTry(FVector2 A, FVector2 B, const FObstacleBox& Box, const FOutline& Outline)
{
    // A inside a corner band yields just that one corner.
    if (const uint32_t Band = BandSides(A, Box, Outline))
    {
        return CornersFromSides(Band);
    }
    const uint32_t SidesA = ClassifyPoint(A, Box, Outline.Lo, Outline.Hi);
    const uint32_t SidesB = ClassifyPoint(B, Box, Outline.Lo, Outline.Hi);
    // A is outside the outline. It keeps its own sides, and any axis on which it has no side is
    // widened to both sides: A Left only gives corners 1 and 4, while A Left and Above gives only
    // 4.
    if (SidesA & Outside)
    {
        return CornersFromSides(SidesA | ((SidesA & XSides) ? 0 : XSides) | ((SidesA & YSides) ? 0 : YSides));
    }
    // Both ends inside the outline give no corner, so the blocked route gets no branch.
    if (!(SidesB & Outside))
    {
        return 0;
    }
    // A has the same box sides as B once B's outside bits are ignored, so B's corners are used.
    if ((SidesB & ~Outside) == SidesA)
    {
        return CornersFromSides(SidesB);
    }
    // A is beside one face. That face is kept, together with B's side on the other axis, or both
    // sides when B has none there.
    if (SidesA == RouteSideBelow || SidesA == RouteSideAbove)
    {
        return CornersFromSides(SidesA | ((SidesB & XSides) ? (SidesB & XSides) : XSides));
    }
    if (SidesA == RouteSideLeft || SidesA == RouteSideRight)
    {
        return CornersFromSides(SidesA | ((SidesB & YSides) ? (SidesB & YSides) : YSides));
    }
    return CornersAcross(SidesA, SidesB);
}

class FRoutePass
{
public:
    FRoutePass(FRouteSearch& InSearch, const FObstacleQuery& InQuery, float InRadius, float InMaxDistance)
        : Search(InSearch), Query(InQuery), Radius(InRadius), MaxDistance(InMaxDistance)
    {
    }

    // Candidates are moved out, advanced into Next, and branches are appended after them. Running
    // means some route was unfinished at the start of the pass, and then the result also says
    // whether a finished route already exists. With nothing left unfinished, an empty list fails
    // and any other list is found.
    int32_t Run()
    {
        std::vector<FRoute> Routes = std::move(Search.Candidates);
        for (FRoute& Route : Routes)
        {
            Advance(std::move(Route));
        }
        Search.Candidates = std::move(Next);
        for (FRoute& Branch : Branches)
        {
            Search.Candidates.push_back(std::move(Branch));
        }
        if (bRunning)
        {
            return bFinished ? RouteSearchRunningFound : RouteSearchRunning;
        }
        return Search.Candidates.empty() ? RouteSearchFailed : RouteSearchFound;
    }

private:
    void Advance(FRoute&& Route)
    {
        // Finished routes are kept unchanged and mark the pass as having found one.
        if (Route.IsFinished())
        {
            bFinished = true;
            Next.push_back(std::move(Route));
            return;
        }
        bRunning = true;
        const uint64_t S = Route.SegmentIndex;
        const FVector2 A = Route.Points[S];
        const FVector2 B = Route.Points[S + 1];
        // A zero-length segment drops the route: it goes neither to Next nor to the branches.
        if (PointsEqual(A, B))
        {
            return;
        }
        std::optional<uint64_t> Blocking;
        bool bRestarting = false;
        // After the first segment, A is a corner the route turned at. If a taking-part box lies
        // within Radius of A, that box is routed around first and the route is marked as
        // restarting.
        if (S > 0)
        {
            Blocking = Query.FindBoxAround(A, Radius);
            bRestarting = Blocking.has_value();
        }
        if (!Blocking)
        {
            Blocking = Query.FindFirstHit(A, B, Radius);
        }
        if (!Blocking)
        {
            // A clear segment moves the route on by one, and reaching the last point finishes it
            // in this same pass.
            Route.SegmentIndex = S + 1;
            bFinished = bFinished || Route.IsFinished();
            Next.push_back(std::move(Route));
            return;
        }
        // A blocked route is replaced by its branches; if no corner is usable, it disappears.
        BranchAround(Route, Query.Boxes[*Blocking], bRestarting);
    }

    bool CornerIsUsable(FVector2 Corner, FVector2 RouteStart) const
    {
        if (!std::isfinite(Corner.X) || !std::isfinite(Corner.Y))
        {
            return false;
        }
        // A MaxDistance of zero or less disables this check. Otherwise corners farther than
        // MaxDistance from the route's start are refused, compared as squares in double.
        if (MaxDistance > 0.0f)
        {
            const double DX = static_cast<double>(Corner.X) - RouteStart.X;
            const double DY = static_cast<double>(Corner.Y) - RouteStart.Y;
            if (DX * DX + DY * DY > static_cast<double>(MaxDistance) * MaxDistance)
            {
                return false;
            }
        }
        // Visited starts as goal then start, and starting at 1 skips the goal. A corner equal to
        // the goal stays usable, while the start and every corner already taken by any route are
        // refused.
        for (uint64_t I = 1; I < Search.Visited.size(); ++I)
        {
            if (PointsEqual(Search.Visited[I], Corner))
            {
                return false;
            }
        }
        return true;
    }

    void BranchAround(const FRoute& Route, const FObstacleBox& Box, bool bRestarting)
    {
        const uint64_t S = Route.SegmentIndex;
        const FOutline Outline = WidenedOutline(Box, Radius);
        const uint32_t Corners = CornersToTry(Route.Points[S], Route.Points[S + 1], Box, Outline);
        // Corners are tried in the order max-max, min-max, max-min, min-min. Each usable one is
        // marked visited at once, so no later branch or pass inserts it again.
        for (const uint32_t Corner : {8u, 4u, 2u, 1u})
        {
            if (!(Corners & Corner))
            {
                continue;
            }
            const FVector2 Point = CornerPoint(Outline, Corner);
            if (!CornerIsUsable(Point, Route.Points[0]))
            {
                continue;
            }
            Search.Visited.push_back(Point);
            FRoute Turned = Route;
            // When restarting and the next waypoint is not the goal, the corner replaces that
            // waypoint instead of coming before it.
            if (bRestarting && S + 2 < Route.Points.size())
            {
                Turned.Points.erase(Turned.Points.begin() + static_cast<int64_t>(S + 1));
            }
            Turned.Points.insert(Turned.Points.begin() + static_cast<int64_t>(S + 1), Point);
            Branches.push_back(std::move(Turned));
            // Beyond the first segment, with a waypoint still left before the goal, a second
            // branch drops the remaining waypoints and heads from the corner straight to the goal.
            if (S > 0 && S + 2 < Route.Points.size())
            {
                Branches.push_back(ShortcutToGoal(Route, Point));
            }
        }
    }

    // The route so far, the corner, then straight on to the goal.
    static FRoute ShortcutToGoal(const FRoute& Route, FVector2 Corner)
    {
        // Keeps points 0 to SegmentIndex. With points P0 P1 P2 P3 goal and SegmentIndex 1, it
        // becomes P0 P1 corner goal, and the next pass tests P1 to the corner.
        FRoute Shortcut;
        const auto SoFar = Route.Points.begin() + static_cast<int64_t>(Route.SegmentIndex + 1);
        Shortcut.Points.assign(Route.Points.begin(), SoFar);
        Shortcut.Points.push_back(Corner);
        Shortcut.Points.push_back(Route.Points.back());
        Shortcut.SegmentIndex = Route.SegmentIndex;
        return Shortcut;
    }

    FRouteSearch& Search;
    const FObstacleQuery& Query;
    float Radius;
    float MaxDistance;
    std::vector<FRoute> Next;
    std::vector<FRoute> Branches;
    bool bRunning = false;
    bool bFinished = false;
};

int32_t RunPass(FRouteSearch& Search, const FObstacleQuery& Query, float Radius, float MaxDistance)
{
    return FRoutePass(Search, Query, Radius, MaxDistance).Run();
}

} // namespace

bool FRouteSearch::Begin(FVector2 Start, FVector2 Goal)
{
    Candidates.clear();
    Visited.clear();
    if (!IsFinite(Start) || !IsFinite(Goal))
    {
        return false;
    }
    // The goal is Visited[0], which CornerIsUsable skips, while the start is refused as a corner.
    Visited = {Goal, Start};
    Candidates.push_back(FRoute{{Start, Goal}, 0});
    return true;
}

int32_t FRouteSearch::FindRoute(std::span<const FObstacleBox> Boxes, float Radius, float MaxDistance,
                                uint8_t WaterPassable)
{
    // Invalid input empties the candidates, so a later pass fails and a pick finds nothing.
    if (!ValidateObstacles(Boxes, Radius) || !std::isfinite(MaxDistance))
    {
        Candidates.clear();
        return RouteSearchFailed;
    }
    // The index is rebuilt from the boxes on every call; the cached variant reuses its sorted
    // lists instead.
    const FObstacleIndex Index(Boxes, WaterPassable);
    return RunPass(*this, Index.Query(), Radius, MaxDistance);
}

int32_t FRouteSearch::FindRouteCached(const FRouteObstacleCache& Cache, float Radius, float MaxDistance,
                                      uint8_t WaterPassable)
{
    if (!Cache.bBoxesValid || !ValidateObstacles({}, Radius) || !std::isfinite(MaxDistance))
    {
        Candidates.clear();
        return RouteSearchFailed;
    }
    return RunPass(*this, Cache.Query(WaterPassable), Radius, MaxDistance);
}
