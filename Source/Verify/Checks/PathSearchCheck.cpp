/*
 * Thirteen fixed cases on FRouteSearch, FObstacleIndex and RouteScore, using a radius of 2, start
 * (0,0), goal (100,0) and the box Wall, which the branching case requires to block the straight
 * route. The cases run in order on one shared FRouteSearch, and the first false one returns its
 * message. Some cases carry on the search that the case before them left: IncrementalRoute
 * continues OrderedCornerBranching without calling Begin, and StableRouteSelection and
 * RouteSimplification pick from that same search. Reordering the list therefore breaks them.
 */
#include "Verify/Checks/PathSearchCheck.h"

#include "Game/Terrain/RouteSearch.h"

#include <array>
#include <functional>
#include <vector>

namespace
{
constexpr float Radius = 2.0f;
constexpr FVector2 Start{0.0f, 0.0f};
constexpr FVector2 Goal{100.0f, 0.0f};
constexpr FObstacleBox Wall{40.0f, -10.0f, 60.0f, 10.0f};

bool Same(FVector2 A, FVector2 B)
{
    return A.X == B.X && A.Y == B.Y;
}

bool YContactTie()
{
    // Two degenerate boxes, one with its first and third values equal and one with its second and
    // fourth equal. The diagonal from (0,0) to (100,100) must report index 1 first.
    const std::array<FObstacleBox, 2> Boxes{FObstacleBox{40.0f, 0.0f, 40.0f, 100.0f},
                                            FObstacleBox{0.0f, 40.0f, 100.0f, 40.0f}};
    const FObstacleIndex Index(Boxes, 0);
    return Index.FindFirstHit({0.0f, 0.0f}, {100.0f, 100.0f}, Radius) == std::optional<uint64_t>(1);
}

bool DirectRouteStatus(FRouteSearch& Search)
{
    // With no boxes, the first call reports RunningFound and the second call Found.
    return Search.Begin(Start, Goal) && Search.FindRoute({}, Radius, 0.0f, 0) == RouteSearchRunningFound &&
           Search.FindRoute({}, Radius, 0.0f, 0) == RouteSearchFound;
}

// Two identical boxes: which one is hit depends on the direction of travel.
bool EqualEndpointOrdering()
{
    const std::array<FObstacleBox, 2> Boxes{Wall, Wall};
    const FObstacleIndex Index(Boxes, 0);
    // Travelling toward +X must give index 1 and the reverse must give index 0. A segment starting
    // at x 40 must still hit something.
    return Index.FindFirstHit({0.0f, 0.0f}, {100.0f, 0.0f}, Radius) == std::optional<uint64_t>(1) &&
           Index.FindFirstHit({100.0f, 0.0f}, {0.0f, 0.0f}, Radius) == std::optional<uint64_t>(0) &&
           Index.FindFirstHit({40.0f, 0.0f}, {100.0f, 0.0f}, Radius).has_value();
}

bool OrderedCornerBranching(FRouteSearch& Search)
{
    const std::array<FObstacleBox, 1> Boxes{Wall};
    // One call after Begin must stay Running with two candidates, turning at (30,20) and then at
    // (30,-20), and PickBestRoute must have nothing to give yet.
    if (!Search.Begin(Start, Goal) || Search.FindRoute(Boxes, Radius, 0.0f, 0) != RouteSearchRunning)
    {
        return false;
    }
    const std::vector<FRoute>& Routes = Search.Candidates;
    return Routes.size() == 2 && Routes[0].Points.size() >= 2 && Routes[1].Points.size() >= 2 &&
           Same(Routes[0].Points[1], {30.0f, 20.0f}) && Same(Routes[1].Points[1], {30.0f, -20.0f}) &&
           !Search.PickBestRoute(Boxes, Radius).has_value();
}

bool IncrementalRoute(FRouteSearch& Search)
{
    const std::array<FObstacleBox, 1> Boxes{Wall};
    // Calls no Begin: it continues the previous case's search, which must go from Running to
    // RunningFound.
    return Search.FindRoute(Boxes, Radius, 0.0f, 0) == RouteSearchRunning &&
           Search.FindRoute(Boxes, Radius, 0.0f, 0) == RouteSearchRunningFound;
}

bool StableRouteSelection(FRouteSearch& Search)
{
    const std::array<FObstacleBox, 1> Boxes{Wall};
    const std::optional<FRoute> Best = Search.PickBestRoute(Boxes, Radius);
    // Picking from that search must give the (30,20) route with three points and SegmentIndex 0.
    return Best && Best->Points.size() == 3 && Same(Best->Points[1], {30.0f, 20.0f}) && Best->SegmentIndex == 0;
}

bool RouteSimplification(FRouteSearch& Search)
{
    // Picked from the same search with no boxes, the route must shrink to two points.
    const std::optional<FRoute> Best = Search.PickBestRoute({}, Radius);
    return Best && Best->Points.size() == 2;
}

bool BranchDistance(FRouteSearch& Search)
{
    const std::array<FObstacleBox, 1> Boxes{Wall};
    // The first call passes 1.0 as the third argument and stays Running; the next call, with 0,
    // must report Failed.
    return Search.Begin(Start, Goal) && Search.FindRoute(Boxes, Radius, 1.0f, 0) == RouteSearchRunning &&
           Search.FindRoute(Boxes, Radius, 0.0f, 0) == RouteSearchFailed;
}

// A box with the given flag takes no part: the straight route is found.
bool Excluded(FRouteSearch& Search, uint8_t FObstacleBox::*Flag, uint8_t WaterPassable)
{
    // The WaterPassable argument is 1 only for the water case and 0 for the actor and disabled
    // cases.
    std::array<FObstacleBox, 1> Boxes{Wall};
    Boxes[0].*Flag = 1;
    return Search.Begin(Start, Goal) && Search.FindRoute(Boxes, Radius, 0.0f, WaterPassable) == RouteSearchRunningFound;
}

bool OriginDistanceScore()
{
    const std::array<FVector2, 3> Points{FVector2{0.0f, 0.0f}, FVector2{10.0f, 0.0f}, FVector2{20.0f, 0.0f}};
    // 500 is 0 + 100 + 400, the sum of the points' squared distances from the origin.
    return RouteScore(Points) == 500.0f;
}

bool ZeroSegment(FRouteSearch& Search)
{
    // Begin's result is ignored here; a zero-length segment must report Running and then Failed.
    Search.Begin({0.0f, 0.0f}, {0.0f, 0.0f});
    return Search.FindRoute({}, Radius, 0.0f, 0) == RouteSearchRunning &&
           Search.FindRoute({}, Radius, 0.0f, 0) == RouteSearchFailed;
}

struct FPathCase
{
    std::function<bool(FRouteSearch&)> Run;
    const char* Message;
};
} // namespace

FCheckOutcome CheckPathSearch()
{
    // One search shared by every case, so state passes from each case to the next.
    FRouteSearch Search;
    const std::array<FPathCase, 13> Cases{{
        {[](FRouteSearch&) { return YContactTie(); }, "Path Y-contact tie self-check failed"},
        {DirectRouteStatus, "Path direct-route status self-check failed"},
        {[](FRouteSearch&) { return EqualEndpointOrdering(); }, "Path equal-endpoint ordering self-check failed"},
        {OrderedCornerBranching, "Path ordered-corner branching self-check failed"},
        {IncrementalRoute, "Path incremental-route self-check failed"},
        {StableRouteSelection, "Path stable-route selection self-check failed"},
        {RouteSimplification, "Path route-simplification self-check failed"},
        {BranchDistance, "Path branch-distance self-check failed"},
        {[](FRouteSearch& S) { return Excluded(S, &FObstacleBox::Water, 1); },
         "Path water exclusion self-check failed"},
        {[](FRouteSearch& S) { return Excluded(S, &FObstacleBox::Actor, 0); },
         "Path actor exclusion self-check failed"},
        {[](FRouteSearch& S) { return Excluded(S, &FObstacleBox::Disabled, 0); },
         "Path disabled-object exclusion self-check failed"},
        {[](FRouteSearch&) { return OriginDistanceScore(); }, "Path origin-distance score self-check failed"},
        {ZeroSegment, "Path zero-segment self-check failed"},
    }};
    // Runs the cases in list order and stops at the first one that fails.
    for (const FPathCase& Case : Cases)
    {
        if (!Case.Run(Search))
        {
            return std::unexpected(std::string(Case.Message));
        }
    }
    return {};
}
