/*
 * Picks the route to follow once a search holds finished routes. Each finished candidate is
 * copied, shortened by skipping corners that a clear straight segment can bypass, and scored; the
 * lowest score wins. Blocking is tested with the obstacle query on both axes, either built fresh
 * from boxes or taken from a cache.
 */
#include "Game/Terrain/RouteSearch.h"

namespace
{

bool SegmentIsClear(const FObstacleQuery& Query, FVector2 From, FVector2 To, float Radius)
{
    // A segment counts as clear only when neither axis's scan finds a box edge crossing it.
    return !Query.FindFirstHitOnAxis(From, To, Radius, 0) && !Query.FindFirstHitOnAxis(From, To, Radius, 1);
}

// Drops every corner that a clear straight segment can skip, looking as far
// ahead as possible from each point kept.
void Straighten(const FObstacleQuery& Query, std::vector<FVector2>& Points, float Radius)
{
    for (uint64_t I = 0; I + 2 < Points.size(); ++I)
    {
        uint64_t Reach = I + 1;
        // Every later point is tried, not just those up to the first blocked one, so Reach ends at
        // the furthest point reachable in a straight line. With P0-P2 and P0-P4 clear but P0-P3
        // blocked, P1 to P3 are erased.
        for (uint64_t J = I + 2; J < Points.size(); ++J)
        {
            if (SegmentIsClear(Query, Points[I], Points[J], Radius))
            {
                Reach = J;
            }
        }
        if (Reach > I + 1)
        {
            Points.erase(Points.begin() + static_cast<int64_t>(I + 1), Points.begin() + static_cast<int64_t>(Reach));
        }
    }
}

std::optional<FRoute> PickBest(const std::vector<FRoute>& Candidates, const FObstacleQuery& Query, float Radius)
{
    std::optional<FRoute> Best;
    float BestScore = 0.0f;
    for (const FRoute& Candidate : Candidates)
    {
        if (!Candidate.IsFinished())
        {
            continue;
        }
        FRoute Straight{Candidate.Points, 0};
        Straighten(Query, Straight.Points, Radius);
        const float Score = RouteScore(Straight.Points);
        // Ties keep the earlier candidate, because only a strictly lower score replaces the best.
        if (!Best || Score < BestScore)
        {
            Best = std::move(Straight);
            BestScore = Score;
        }
    }
    return Best;
}

} // namespace

// Sums the squared distance from the first point to every later point, rather than the path
// length: (0,0), (3,4), (6,8) scores 25 + 100 = 125.
float RouteScore(std::span<const FVector2> Points)
{
    if (Points.size() < 2)
    {
        return 0.0f;
    }
    double Sum = 0.0;
    for (uint64_t I = 1; I < Points.size(); ++I)
    {
        const double DY = static_cast<double>(Points[I].Y) - Points[0].Y;
        const double DX = static_cast<double>(Points[I].X) - Points[0].X;
        Sum += DY * DY + DX * DX;
    }
    return static_cast<float>(Sum);
}

std::optional<FRoute> FRouteSearch::PickBestRoute(std::span<const FObstacleBox> Boxes, float Radius) const
{
    if (!ValidateObstacles(Boxes, Radius))
    {
        return std::nullopt;
    }
    // Water is never passable in the uncached pick.
    const FObstacleIndex Index(Boxes, 0);
    return PickBest(Candidates, Index.Query(), Radius);
}

std::optional<FRoute> FRouteSearch::PickBestRouteCached(const FRouteObstacleCache& Cache, float Radius) const
{
    // The cache's boxes were checked when it was rebuilt, so only the radius is checked here,
    // against an empty box list.
    if (!Cache.bBoxesValid || !ValidateObstacles({}, Radius))
    {
        return std::nullopt;
    }
    return PickBest(Candidates, Cache.Query(0), Radius);
}
