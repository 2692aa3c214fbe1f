#include "Game/Terrain/RouteSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

FObstacleBox Box(float MinX, float MinY, float MaxX, float MaxY)
{
    return FObstacleBox{MinX, MinY, MaxX, MaxY, 0, 0, 0};
}

std::vector<FVector2> Points(std::initializer_list<FVector2> List)
{
    return List;
}

void ExpectPoints(const std::vector<FVector2>& Actual, const std::vector<FVector2>& Expected)
{
    ASSERT_EQ(Actual.size(), Expected.size());
    for (uint64_t I = 0; I < Actual.size(); ++I)
    {
        EXPECT_EQ(Actual[I].X, Expected[I].X) << "point " << I;
        EXPECT_EQ(Actual[I].Y, Expected[I].Y) << "point " << I;
    }
}

// The obstacle-hit query exactly as the game defines it, walking a whole list.
std::optional<FObstacleHit> HitOnAxisByFullWalk(const FObstacleIndex& Index, FVector2 S, FVector2 E, float R, int Axis)
{
    // Identical endpoints give no hit before any list is touched; without this, U below would be
    // chosen with nothing to travel along.
    if (S.X == E.X && S.Y == E.Y)
    {
        return std::nullopt;
    }
    auto At = [](FVector2 P, int A) { return A == 0 ? P.X : P.Y; };
    // The sweep axis is the requested one unless the segment does not move along it, in which case
    // the other axis is used; for example S=(0,0), E=(0,50) with Axis 0 sweeps along Y (U=1).
    const int U = At(S, Axis) == At(E, Axis) ? 1 - Axis : Axis;
    const int V = 1 - U;
    // The list is walked from the front when the segment heads toward larger U values and from the
    // back otherwise, so the first box that passes the checks is the one returned.
    const auto& List = Index.SweepLists[U];
    const bool bUp = At(E, U) > At(S, U);
    for (uint64_t Step = 0; Step < List.size(); ++Step)
    {
        const FSweepEntry& Entry = List[bUp ? Step : List.size() - 1 - Step];
        const float C = Entry.Coordinate;
        // The window is asymmetric. Heading up with S.U=0, E.U=100 and R=2, entries with C in [0,
        // 102] count, start included. Heading down from 100 to 0, C must be in [-2, 100), so an
        // entry exactly at the start is skipped.
        const bool bCounts = bUp ? (At(S, U) <= C && C <= At(E, U) + R) : (At(E, U) - R <= C && C < At(S, U));
        const FObstacleBox& B = Index.Boxes[Entry.Index];
        // Disabled and actor boxes never block. Water blocks only when the index was built with
        // WaterPassable zero.
        if (!bCounts || B.Disabled || B.Actor || (B.Water && Index.WaterPassable))
        {
            continue;
        }
        // When the segment keeps V constant, every crossing point shares E's V, so no slope is
        // needed.
        float PV = At(E, V);
        if (At(S, V) != At(E, V))
        {
            // The slope and intercept follow a fixed sequence of double steps with float rounding
            // in between, and the equivalence test compares points with exact equality. For
            // S=(0,0), E=(100,100), U=0: K=1, B0=0, and C=40 gives PV=40.
            const float K = static_cast<float>((double(At(E, V)) - At(S, V)) / (double(At(E, U)) - At(S, U)));
            const float B0 = static_cast<float>(double(At(E, V)) - double(K) * At(E, U));
            PV = static_cast<float>(double(K) * C + B0);
        }
        const FVector2 P = U == 0 ? FVector2{C, PV} : FVector2{PV, C};
        // C may reach R beyond the end, so the crossing point is kept only if it lies inside the
        // segment's bounding rectangle.
        const bool bInSegment = std::min(S.X, E.X) <= P.X && P.X <= std::max(S.X, E.X) && std::min(S.Y, E.Y) <= P.Y &&
                                P.Y <= std::max(S.Y, E.Y);
        // Overlaps with the same point twice tests that point against the closed box.
        if (bInSegment && B.Overlaps(P, P))
        {
            return FObstacleHit{Entry.Index, P};
        }
    }
    return std::nullopt;
}

TEST(RouteSmallTests, PointsEqualIsExact)
{
    // Comparison is exact per coordinate: signed zeros compare equal and NaN never matches, even
    // itself.
    EXPECT_TRUE(PointsEqual({1.0f, 2.0f}, {1.0f, 2.0f}));
    EXPECT_TRUE(PointsEqual({0.0f, -0.0f}, {-0.0f, 0.0f}));
    EXPECT_FALSE(PointsEqual({1.0f, 2.0f}, {1.0f, 2.0000002f}));
    EXPECT_FALSE(PointsEqual({NaN, 2.0f}, {NaN, 2.0f}));
}

TEST(RouteSmallTests, OverlapsTreatsBoxesAsClosed)
{
    const FObstacleBox B = Box(0.0f, 0.0f, 10.0f, 10.0f);
    // Edges and corners belong to the box: a range that only touches the boundary still overlaps.
    EXPECT_TRUE(B.Overlaps({10.0f, 10.0f}, {10.0f, 10.0f}));
    EXPECT_TRUE(B.Overlaps({-5.0f, -5.0f}, {0.0f, 0.0f}));
    EXPECT_FALSE(B.Overlaps({10.5f, 5.0f}, {11.0f, 6.0f}));
    EXPECT_FALSE(B.Overlaps({5.0f, -3.0f}, {6.0f, -0.5f}));
}

TEST(RouteSmallTests, ValidateObstaclesNeedsFiniteOrderedBoxesAndRadius)
{
    struct FCase
    {
        FObstacleBox Box;
        float Radius;
        bool bValid;
    };
    // A zero radius and a zero-size box are accepted. A negative or non-finite radius is refused,
    // as is a box with any non-finite coordinate or with Min greater than Max on either axis.
    const FCase Cases[] = {
        {Box(0, 0, 10, 10), 2.0f, true},     {Box(5, 5, 5, 5), 0.0f, true},      {Box(0, 0, 10, 10), -1.0f, false},
        {Box(0, 0, 10, 10), NaN, false},     {Box(0, 0, 10, 10), Inf, false},    {Box(10, 0, 0, 10), 2.0f, false},
        {Box(0, 10, 10, 0), 2.0f, false},    {Box(NaN, 0, 10, 10), 2.0f, false}, {Box(0, 0, Inf, 10), 2.0f, false},
        {Box(0, -Inf, 10, 10), 2.0f, false},
    };
    for (const FCase& Case : Cases)
    {
        // A valid box sits first, so the case box is only caught if validation checks beyond the
        // first entry.
        const FObstacleBox Boxes[] = {Box(-100, -100, -90, -90), Case.Box};
        EXPECT_EQ(ValidateObstacles(Boxes, Case.Radius), Case.bValid)
            << Case.Box.MinX << " " << Case.Box.MinY << " " << Case.Box.MaxX << " " << Case.Box.MaxY << " r "
            << Case.Radius;
    }
    // No boxes with radius zero still counts as valid.
    EXPECT_TRUE(ValidateObstacles({}, 0.0f));
}

TEST(RouteSmallTests, ClassifyPointAndCorners)
{
    const FObstacleBox B = Box(40, -10, 60, 10);
    const FVector2 Lo{30, -20};
    const FVector2 Hi{70, 20};
    struct FCase
    {
        FVector2 Point;
        uint32_t Sides;
    };
    // The expected masks show the bit meanings: 16 is left of the box, 32 right, 4 below, 8 above;
    // 2 is outside Lo..Hi in X and 1 outside in Y. So (0,0) is left of 40 and below Lo.X=30,
    // giving 16|2. Points on the box edge, like (40,10), give 0.
    const FCase Cases[] = {
        {{0, 0}, 16 | 2}, {{50, 0}, 0}, {{65, 15}, 32 | 8}, {{35, -30}, 16 | 4 | 1}, {{100, 50}, 32 | 8 | 2 | 1},
        {{40, 10}, 0}};
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ClassifyPoint(Case.Point, B, Lo, Hi), Case.Sides) << Case.Point.X << "," << Case.Point.Y;
    }

    // Only the box-side bits combine into corners: left-below 1, right-below 2, left-above 4,
    // right-above 8. Bits 1 and 2 of the side mask are ignored, so 16|2|1 gives 0.
    EXPECT_EQ(CornersFromSides(32 | 8), 8u);
    EXPECT_EQ(CornersFromSides(32 | 4), 2u);
    EXPECT_EQ(CornersFromSides(16 | 8), 4u);
    EXPECT_EQ(CornersFromSides(16 | 4), 1u);
    EXPECT_EQ(CornersFromSides(16 | 4 | 8), 5u);
    EXPECT_EQ(CornersFromSides(16 | 32 | 4 | 8), 15u);
    EXPECT_EQ(CornersFromSides(16 | 2 | 1), 0u);
}

TEST(RouteSmallTests, RouteScoreSumsSquaredDistancesFromTheStart)
{
    // Squared distances from the first point are summed: 10² + 20² = 500. A single point or an
    // empty route scores 0.
    EXPECT_EQ(RouteScore(Points({{0, 0}, {10, 0}, {20, 0}})), 500.0f);
    EXPECT_EQ(RouteScore(Points({{5, 5}})), 0.0f);
    EXPECT_EQ(RouteScore({}), 0.0f);
    // Accumulated in double precision: the small terms survive beside a large one.
    EXPECT_EQ(RouteScore(Points({{0, 0}, {4096, 0}, {0, 0.5f}, {0, 0.5f}})), 16777216.5f);
}

TEST(RouteObstacleIndex, CrossingBoxesAtOnePointGiveTheYHit)
{
    // A zero-width vertical box at x=40 and a zero-height horizontal one at y=40 both meet the
    // diagonal exactly at (40,40).
    const FObstacleBox Boxes[] = {Box(40, 0, 40, 100), Box(0, 40, 100, 40)};
    // The second argument is the WaterPassable flag passed to each index.
    const FObstacleIndex Index(Boxes, 0);
    const auto Hit = Index.FindFirstHit({0, 0}, {100, 100}, 2.0f);
    ASSERT_TRUE(Hit.has_value());
    // When both axes hit at the same spot, the combined query is expected to report the Y-axis
    // hit, box 1, while the X-axis query alone reports box 0.
    EXPECT_EQ(*Hit, 1u);
    const auto AlongX = Index.FindFirstHitOnAxis({0, 0}, {100, 100}, 2.0f, 0);
    ASSERT_TRUE(AlongX.has_value());
    EXPECT_EQ(AlongX->BoxIndex, 0u);
    EXPECT_EQ(AlongX->Point.X, 40.0f);
    EXPECT_EQ(AlongX->Point.Y, 40.0f);
}

TEST(RouteObstacleIndex, IdenticalBoxesAreMetInWalkingOrder)
{
    const FObstacleBox Boxes[] = {Box(40, -10, 60, 10), Box(40, -10, 60, 10)};
    const FObstacleIndex Index(Boxes, 0);
    struct FCase
    {
        FVector2 From;
        FVector2 To;
        std::optional<uint64_t> Hit;
    };
    // With duplicate boxes, the up-going walk reports box 1 and the down-going walk box 0. A start
    // on the box edge still hits, because the start is inside the window. Ending at 30 stops
    // short, since 30 + R = 32 < 40, and a zero-length segment never hits.
    const FCase Cases[] = {{{0, 0}, {100, 0}, 1},
                           {{100, 0}, {0, 0}, 0},
                           {{40, 0}, {100, 0}, 1},
                           {{0, 0}, {30, 0}, std::nullopt},
                           {{0, 0}, {0, 0}, std::nullopt}};
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Index.FindFirstHit(Case.From, Case.To, 2.0f), Case.Hit) << Case.From.X << " to " << Case.To.X;
    }
}

TEST(RouteObstacleIndex, BoxesThatTakeNoPartAreNotHit)
{
    FObstacleBox Boxes[] = {Box(40, -10, 60, 10)};
    struct FCase
    {
        uint8_t Disabled;
        uint8_t Water;
        uint8_t Actor;
        uint8_t WaterPassable;
        bool bHit;
    };
    // WaterPassable alone does not free a dry box, and a water box blocks only when WaterPassable
    // is zero.
    const FCase Cases[] = {
        {0, 0, 0, 1, true}, {1, 0, 0, 0, false}, {0, 0, 1, 0, false}, {0, 1, 0, 1, false}, {0, 1, 0, 0, true}};
    for (const FCase& Case : Cases)
    {
        Boxes[0].Disabled = Case.Disabled;
        Boxes[0].Water = Case.Water;
        Boxes[0].Actor = Case.Actor;
        // The index is rebuilt per case because WaterPassable is fixed at construction.
        const FObstacleIndex Index(Boxes, Case.WaterPassable);
        EXPECT_EQ(Index.FindFirstHit({0, 0}, {100, 0}, 2.0f).has_value(), Case.bHit)
            << int(Case.Disabled) << int(Case.Water) << int(Case.Actor) << int(Case.WaterPassable);
    }
}

TEST(RouteSearchPasses, NoBoxesFinishesOnTheSecondPass)
{
    FRouteSearch Search;
    // Begin seeds Visited with the goal first and then the start.
    ASSERT_TRUE(Search.Begin({0, 0}, {100, 0}));
    ExpectPoints(Search.Visited, Points({{100, 0}, {0, 0}}));
    // Negative statuses mean still running; the clear straight route is reported as RunningFound
    // first and as Found only on the following pass.
    EXPECT_EQ(Search.FindRoute({}, 2.0f, 0.0f, 0), RouteSearchRunningFound);
    EXPECT_EQ(Search.FindRoute({}, 2.0f, 0.0f, 0), RouteSearchFound);
    const auto Best = Search.PickBestRoute({}, 2.0f);
    ASSERT_TRUE(Best.has_value());
    ExpectPoints(Best->Points, Points({{0, 0}, {100, 0}}));
}

class RouteAroundOneBox : public testing::Test
{
protected:
    // The box spans x 40..60 and y -10..10, right across the straight route along the X axis.
    const FObstacleBox Boxes[1] = {Box(40, -10, 60, 10)};
    FRouteSearch Search;

    void SetUp() override { ASSERT_TRUE(Search.Begin({0, 0}, {100, 0})); }
};

TEST_F(RouteAroundOneBox, BranchesAroundBothCornersAndPicksTheFirst)
{
    // The first pass finds the box and branches through two corners, upper then lower. Both
    // corners join Visited so they are not used again.
    EXPECT_EQ(Search.FindRoute(Boxes, 2.0f, 0.0f, 0), RouteSearchRunning);
    ASSERT_EQ(Search.Candidates.size(), 2u);
    ExpectPoints(Search.Candidates[0].Points, Points({{0, 0}, {30, 20}, {100, 0}}));
    ExpectPoints(Search.Candidates[1].Points, Points({{0, 0}, {30, -20}, {100, 0}}));
    EXPECT_EQ(Search.Candidates[0].SegmentIndex, 0u);
    ExpectPoints(Search.Visited, Points({{100, 0}, {0, 0}, {30, 20}, {30, -20}}));

    // The search needs two more running passes, then RunningFound, before it reports Found.
    EXPECT_EQ(Search.FindRoute(Boxes, 2.0f, 0.0f, 0), RouteSearchRunning);
    EXPECT_EQ(Search.FindRoute(Boxes, 2.0f, 0.0f, 0), RouteSearchRunningFound);
    EXPECT_EQ(Search.FindRoute(Boxes, 2.0f, 0.0f, 0), RouteSearchFound);

    // Both candidates score 30²+20² + 100² = 11300, so the tie keeps the first. Picking leaves
    // Candidates in place.
    const auto Best = Search.PickBestRoute(Boxes, 2.0f);
    ASSERT_TRUE(Best.has_value());
    ExpectPoints(Best->Points, Points({{0, 0}, {30, 20}, {100, 0}}));
    EXPECT_EQ(Best->SegmentIndex, 0u);
    EXPECT_EQ(Search.Candidates.size(), 2u);

    // Picking rechecks whatever boxes it is given: with none, the corner drops out and the
    // straight segment remains.
    const auto Unblocked = Search.PickBestRoute({}, 2.0f);
    ASSERT_TRUE(Unblocked.has_value());
    ExpectPoints(Unblocked->Points, Points({{0, 0}, {100, 0}}));
}

TEST_F(RouteAroundOneBox, CornersBeyondTheMaximumDistanceEndTheSearch)
{
    // With a maximum distance of 1 every corner lies beyond it, so no candidate survives and the
    // next pass fails. Elsewhere 0 is used where corners must be reachable.
    EXPECT_EQ(Search.FindRoute(Boxes, 2.0f, 1.0f, 0), RouteSearchRunning);
    EXPECT_TRUE(Search.Candidates.empty());
    EXPECT_EQ(Search.FindRoute(Boxes, 2.0f, 1.0f, 0), RouteSearchFailed);
    EXPECT_FALSE(Search.PickBestRoute(Boxes, 2.0f).has_value());
}

TEST_F(RouteAroundOneBox, WaterActorAndDisabledBoxes)
{
    struct FCase
    {
        uint8_t Disabled;
        uint8_t Water;
        uint8_t Actor;
        uint8_t WaterPassable;
        int32_t FirstStatus;
    };
    // Water blocks the first pass only when WaterPassable is zero. Actor and disabled boxes never
    // block, so the straight route is found at once.
    const FCase Cases[] = {{0, 1, 0, 1, RouteSearchRunningFound},
                           {0, 1, 0, 0, RouteSearchRunning},
                           {0, 0, 1, 0, RouteSearchRunningFound},
                           {1, 0, 0, 0, RouteSearchRunningFound}};
    for (const FCase& Case : Cases)
    {
        FObstacleBox Changed[] = {Boxes[0]};
        Changed[0].Disabled = Case.Disabled;
        Changed[0].Water = Case.Water;
        Changed[0].Actor = Case.Actor;
        // Begin is called again per case so each case starts from a fresh search state.
        ASSERT_TRUE(Search.Begin({0, 0}, {100, 0}));
        EXPECT_EQ(Search.FindRoute(Changed, 2.0f, 0.0f, Case.WaterPassable), Case.FirstStatus)
            << int(Case.Disabled) << int(Case.Water) << int(Case.Actor) << int(Case.WaterPassable);
    }
}

TEST_F(RouteAroundOneBox, PickingTreatsWaterAsSolidWhateverThePassesUsed)
{
    FObstacleBox Water[] = {Boxes[0]};
    Water[0].Water = 1;
    // The second FRoute member is SegmentIndex, as compared in SameRoutes.
    Search.Candidates = {FRoute{Points({{0, 0}, {30, 20}, {100, 0}}), 2}};
    // PickBestRoute takes no water flag: the water box is solid here, so the corner route keeps
    // all three points.
    const auto Best = Search.PickBestRoute(Water, 2.0f);
    ASSERT_TRUE(Best.has_value());
    EXPECT_EQ(Best->Points.size(), 3u);
}

TEST_F(RouteAroundOneBox, BadInputEmptiesTheSearch)
{
    const FObstacleBox Broken[] = {Box(0, 0, NaN, 1)};
    struct FCase
    {
        std::span<const FObstacleBox> Boxes;
        float Radius;
        float MaxDistance;
    };
    // Invalid boxes, a negative or NaN radius, or an infinite or NaN maximum distance each fail at
    // once and empty Candidates.
    const FCase Cases[] = {
        {Broken, 2.0f, 0.0f}, {Boxes, -1.0f, 0.0f}, {Boxes, NaN, 0.0f}, {Boxes, 2.0f, Inf}, {Boxes, 2.0f, NaN}};
    for (const FCase& Case : Cases)
    {
        ASSERT_TRUE(Search.Begin({0, 0}, {100, 0}));
        EXPECT_EQ(Search.FindRoute(Case.Boxes, Case.Radius, Case.MaxDistance, 0), RouteSearchFailed);
        EXPECT_TRUE(Search.Candidates.empty());
    }
    // A route set directly shows that picking itself validates boxes and radius, while valid input
    // still yields this straight candidate.
    Search.Candidates = {FRoute{Points({{0, 0}, {100, 0}}), 1}};
    EXPECT_FALSE(Search.PickBestRoute(Broken, 2.0f).has_value());
    EXPECT_FALSE(Search.PickBestRoute(Boxes, Inf).has_value());
    EXPECT_TRUE(Search.PickBestRoute(Boxes, 2.0f).has_value());
}

TEST(RouteSearchPasses, StartEqualToGoalIsDroppedThenFails)
{
    FRouteSearch Search;
    // With start equal to goal, the first pass is still Running and only the second reports
    // Failed.
    ASSERT_TRUE(Search.Begin({5, 5}, {5, 5}));
    EXPECT_EQ(Search.FindRoute({}, 2.0f, 0.0f, 0), RouteSearchRunning);
    EXPECT_EQ(Search.FindRoute({}, 2.0f, 0.0f, 0), RouteSearchFailed);
}

TEST(RouteSearchPasses, BeginRefusesPointsThatAreNotFinite)
{
    FRouteSearch Search;
    ASSERT_TRUE(Search.Begin({0, 0}, {1, 1}));
    // Even after a successful Begin, a non-finite start or goal is refused and leaves Candidates
    // and Visited empty.
    for (const FVector2 Bad : {FVector2{NaN, 0}, FVector2{0, Inf}, FVector2{-Inf, 0}})
    {
        EXPECT_FALSE(Search.Begin(Bad, {1, 1}));
        EXPECT_TRUE(Search.Candidates.empty());
        EXPECT_TRUE(Search.Visited.empty());
        EXPECT_FALSE(Search.Begin({1, 1}, Bad));
    }
}

TEST(RouteSearchPasses, FindsAWayThroughAWallWithAGap)
{
    // A wall across the way with a gap near its upper end.
    const FObstacleBox Boxes[] = {Box(100, -200, 120, 40), Box(100, 90, 120, 300)};
    FRouteSearch Search;
    // The two boxes at x 100..120 leave a gap only between y 40 and 90, so the route must climb to
    // it and come back.
    ASSERT_TRUE(Search.Begin({0, 0}, {250, 0}));
    int32_t Status = RouteSearchRunning;
    // Passes continue while the status is negative, capped at 50, so a stuck search fails the
    // assertion below instead of hanging.
    for (int Pass = 0; Pass < 50 && Status < 0; ++Pass)
    {
        Status = Search.FindRoute(Boxes, 4.0f, 0.0f, 0);
    }
    ASSERT_EQ(Status, RouteSearchFound);
    const auto Best = Search.PickBestRoute(Boxes, 4.0f);
    ASSERT_TRUE(Best.has_value());
    // Every leg of the picked route is checked with the same radius and WaterPassable zero, the
    // same settings the search used.
    const FObstacleIndex Index(Boxes, 0);
    for (uint64_t I = 0; I + 1 < Best->Points.size(); ++I)
    {
        EXPECT_FALSE(Index.FindFirstHit(Best->Points[I], Best->Points[I + 1], 4.0f).has_value()) << I;
    }
    EXPECT_EQ(Best->Points.front().X, 0.0f);
    EXPECT_EQ(Best->Points.back().X, 250.0f);
}

// Boxes lie in [-Extent, Extent]. About 20% of coordinates snap to multiples of 50, and about 10%
// of widths or heights are zero, so ties and degenerate boxes occur often.
std::vector<FObstacleBox> RandomBoxes(std::mt19937& Random, int Count, float Extent)
{
    std::uniform_real_distribution<float> Position(-Extent, Extent);
    std::uniform_real_distribution<float> Size(0.0f, 80.0f);
    std::uniform_int_distribution<int> Percent(0, 99);
    std::vector<FObstacleBox> Boxes;
    for (int I = 0; I < Count; ++I)
    {
        // Some boxes share coordinates so that ties in the sweep order matter.
        const float X = Percent(Random) < 20 ? std::round(Position(Random) / 50.0f) * 50.0f : Position(Random);
        const float Y = Percent(Random) < 20 ? std::round(Position(Random) / 50.0f) * 50.0f : Position(Random);
        FObstacleBox B = Box(X, Y, X + (Percent(Random) < 10 ? 0.0f : Size(Random)),
                             Y + (Percent(Random) < 10 ? 0.0f : Size(Random)));
        // About 15% of boxes are water, 5% actors and 5% disabled, so each skip rule in the window
        // walk is exercised.
        B.Water = Percent(Random) < 15;
        B.Actor = Percent(Random) < 5;
        B.Disabled = Percent(Random) < 5;
        Boxes.push_back(B);
    }
    return Boxes;
}

TEST(RouteObstacleCacheEquivalence, WindowedHitsMatchTheFullListWalk)
{
    std::mt19937 Random(99);
    std::uniform_real_distribution<float> Position(-600.0f, 600.0f);
    for (int Scene = 0; Scene < 20; ++Scene)
    {
        const auto Boxes = RandomBoxes(Random, 40 + Scene * 10, 500.0f);
        // Odd scenes make water passable, so both branches of the water rule are compared.
        const FObstacleIndex Index(Boxes, static_cast<uint8_t>(Scene % 2));
        for (int Query = 0; Query < 400; ++Query)
        {
            FVector2 S{Position(Random), Position(Random)};
            FVector2 E{Position(Random), Position(Random)};
            // Every fifth query is horizontal and every seventh vertical; every 35th is both,
            // giving a zero-length segment.
            if (Query % 5 == 0)
            {
                E.Y = S.Y;
            }
            if (Query % 7 == 0)
            {
                E.X = S.X;
            }
            // Radii run from 0 to 8, widening the window past the end by different amounts.
            const float R = static_cast<float>(Query % 9);
            for (int Axis = 0; Axis < 2; ++Axis)
            {
                const auto Expected = HitOnAxisByFullWalk(Index, S, E, R, Axis);
                const auto Actual = Index.FindFirstHitOnAxis(S, E, R, Axis);
                ASSERT_EQ(Actual.has_value(), Expected.has_value()) << Scene << " " << Query << " " << Axis;
                if (Actual)
                {
                    EXPECT_EQ(Actual->BoxIndex, Expected->BoxIndex);
                    // Points must match exactly, so the windowed query must reproduce the full
                    // walk's float arithmetic and not just reach the same box.
                    EXPECT_EQ(Actual->Point, Expected->Point);
                }
            }
        }
    }
}

// Routes must match in order, SegmentIndex and every point exactly.
bool SameRoutes(const std::vector<FRoute>& A, const std::vector<FRoute>& B)
{
    if (A.size() != B.size())
    {
        return false;
    }
    for (uint64_t I = 0; I < A.size(); ++I)
    {
        if (A[I].SegmentIndex != B[I].SegmentIndex || A[I].Points != B[I].Points)
        {
            return false;
        }
    }
    return true;
}

// Two searches run in lockstep: one is handed the box list on each call, the other reads a cache
// rebuilt before each pass, and status, candidates, Visited and picked routes must agree.
TEST(RouteObstacleCacheEquivalence, CachedIndexGivesTheSameSearchesAsRebuildingEveryCall)
{
    std::mt19937 Random(7);
    std::uniform_real_distribution<float> Position(-550.0f, 550.0f);
    uint64_t Found = 0;
    for (int Scene = 0; Scene < 30; ++Scene)
    {
        auto Boxes = RandomBoxes(Random, 30 + Scene * 5, 500.0f);
        FRouteObstacleCache Cache;
        Cache.Rebuild(Boxes);
        const float Radius = static_cast<float>(Scene % 6) * 2.0f;
        const float MaxDistance = Scene % 3 == 0 ? 0.0f : 900.0f;
        const uint8_t WaterPassable = static_cast<uint8_t>(Scene % 2);
        for (int Searcher = 0; Searcher < 8; ++Searcher)
        {
            const FVector2 Start{Position(Random), Position(Random)};
            const FVector2 Goal{Position(Random), Position(Random)};
            FRouteSearch Literal;
            FRouteSearch Cached;
            ASSERT_TRUE(Literal.Begin(Start, Goal));
            ASSERT_TRUE(Cached.Begin(Start, Goal));
            for (int Pass = 0; Pass < 12; ++Pass)
            {
                // The boxes change between steps now and then: one moves, all
                // move, one is added; the cache follows.
                if (Pass == 3)
                {
                    // Lowering MinX keeps Min below Max, so the moved box stays valid.
                    Boxes[Searcher % Boxes.size()].MinX -= 30.0f;
                }
                if (Pass == 5)
                {
                    for (FObstacleBox& Moved : Boxes)
                    {
                        Moved.MaxY += 3.0f;
                    }
                }
                if (Pass == 7)
                {
                    // The new box sits 20..40 ahead of the start in X and straddles its Y, adding
                    // an obstacle near where this searcher began.
                    Boxes.push_back(Box(Start.X + 20.0f, Start.Y - 5.0f, Start.X + 40.0f, Start.Y + 5.0f));
                }
                // Rebuild runs every pass, including passes with no change.
                Cache.Rebuild(Boxes);
                const int32_t Expected = Literal.FindRoute(Boxes, Radius, MaxDistance, WaterPassable);
                const int32_t Actual = Cached.FindRouteCached(Cache, Radius, MaxDistance, WaterPassable);
                ASSERT_EQ(Actual, Expected) << Scene << " " << Searcher << " " << Pass;
                ASSERT_TRUE(SameRoutes(Cached.Candidates, Literal.Candidates)) << Scene << " " << Searcher;
                ASSERT_EQ(Cached.Visited, Literal.Visited);
                if (Expected == RouteSearchFound || Expected == RouteSearchRunningFound)
                {
                    const auto BestLiteral = Literal.PickBestRoute(Boxes, Radius);
                    const auto BestCached = Cached.PickBestRouteCached(Cache, Radius);
                    ASSERT_TRUE(BestLiteral && BestCached);
                    EXPECT_EQ(BestCached->Points, BestLiteral->Points);
                    ++Found;
                }
                // A non-negative status ends this searcher: Found or Failed.
                if (Expected >= 0)
                {
                    break;
                }
            }
        }
    }
    // Requiring more than 20 found routes keeps the picking comparison from passing vacuously.
    EXPECT_GT(Found, 20u);
}

TEST(RouteObstacleCacheEquivalence, InvalidBoxesInTheCacheFailLikeTheLiteralPass)
{
    // Only the first box is valid; the NaN and infinite coordinates must make the cached pass and
    // cached picking refuse, as the literal pass does.
    const std::vector<FObstacleBox> Boxes = {Box(0, 0, 10, 10), Box(NaN, 0, 10, 10), Box(5, Inf, 6, 7)};
    FRouteObstacleCache Cache;
    Cache.Rebuild(Boxes);
    FRouteSearch Search;
    ASSERT_TRUE(Search.Begin({-50, 0}, {50, 0}));
    EXPECT_EQ(Search.FindRouteCached(Cache, 2.0f, 0.0f, 0), RouteSearchFailed);
    EXPECT_TRUE(Search.Candidates.empty());
    EXPECT_FALSE(Search.PickBestRouteCached(Cache, 2.0f).has_value());
}

TEST(RouteSearchRobustness, SearchesEndOnRandomScenes)
{
    std::mt19937 Random(2024);
    std::uniform_real_distribution<float> Position(-550.0f, 550.0f);
    for (int Scene = 0; Scene < 20; ++Scene)
    {
        const auto Boxes = RandomBoxes(Random, 60, 500.0f);
        FRouteSearch Search;
        ASSERT_TRUE(Search.Begin({Position(Random), Position(Random)}, {Position(Random), Position(Random)}));
        int32_t Status = RouteSearchRunning;
        int Pass = 0;
        // Up to 10000 passes run; the check below requires each search to finish with Found or
        // Failed within that cap.
        for (; Pass < 10000 && Status < 0; ++Pass)
        {
            Status = Search.FindRoute(Boxes, 3.0f, 0.0f, 0);
        }
        EXPECT_GE(Status, 0) << Scene;
        // Every corner is used at most once: four per box, plus start and goal.
        EXPECT_LE(Search.Visited.size(), 4 * Boxes.size() + 2);
    }
}

} // namespace
