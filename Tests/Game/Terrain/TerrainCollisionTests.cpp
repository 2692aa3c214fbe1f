/*
 * Exercises the terrain collision code end to end: BuildTerrainCollision turns a level's cell grid
 * into per-cell markers, two-point edges or four-point squares, two sorted sweep lists and a shape
 * grid, and the contact queries then find where a moving circle meets those shapes. Levels come
 * from the grid builder, from the level loader, or from hand-placed segments. CircleContact,
 * ShapeBounds, the sweep ordering and the contact comparisons are also tested alone. A seeded
 * random test checks that FindTerrainContact and FindTerrainContactBySweep agree with a full walk
 * of the sweep lists, including NaN, infinite and zero inputs.
 */
#include "Game/Level/Level.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Game/Terrain/TerrainShapeGrid.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/LevelBuilder.h"
#include "Support/TerrainFullWalk.h"
#include "Support/TerrainGridBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace
{

// Short name for the half-cell length; built shapes sit on multiples of it, e.g. x = 4S and 6S for
// the tile at column 1, row 1.
constexpr float S = TerrainHalfCell;
// Special values fed to the sort and to contact queries, to check they are treated the same way by
// every path.
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Uses EXPECT rather than ASSERT, so a failed build prints its error and the test goes on with an
// empty collision; the caller's own size checks then fail.
FTerrainCollision BuildOrFail(const FLevel& Level)
{
    auto Built = BuildTerrainCollision(Level);
    EXPECT_TRUE(Built.has_value()) << (Built ? "" : Built.error());
    return Built ? std::move(*Built) : FTerrainCollision{};
}

// Builds a two-point shape, the form every built edge takes; points past the second keep the
// default shape's values.
FTerrainShape Segment(FVector2 A, FVector2 B, uint8_t Water = 0)
{
    FTerrainShape Shape;
    Shape.Points[0] = A;
    Shape.Points[1] = B;
    Shape.PointCount = 2;
    Shape.Water = Water;
    return Shape;
}

// A collision made of hand-placed shapes, indexed the way the build does it.
FTerrainCollision CollisionFromShapes(std::vector<FTerrainShape> Shapes)
{
    FTerrainCollision Collision;
    Collision.Shapes = std::move(Shapes);
    for (uint64_t Index = 0; Index < Collision.Shapes.size(); ++Index)
    {
        // Each shape adds a start entry at its minimum and an end entry (last field 1) at its
        // maximum on both axes; push order does not matter because both lists are sorted
        // afterward.
        const FTerrainBounds B = ShapeBounds(Collision.Shapes[Index]);
        Collision.SweepLists[0].push_back({B.MaxX, Index, 1});
        Collision.SweepLists[0].push_back({B.MinX, Index, 0});
        Collision.SweepLists[1].push_back({B.MaxY, Index, 1});
        Collision.SweepLists[1].push_back({B.MinY, Index, 0});
    }
    SortSweepList(Collision.SweepLists[0]);
    SortSweepList(Collision.SweepLists[1]);
    // The shape grid is built last because it reads both the shapes and the sorted sweep lists.
    Collision.Grid = BuildTerrainShapeGrid(Collision.Shapes, Collision.SweepLists);
    return Collision;
}

void ExpectPoint(FVector2 Actual, float X, float Y)
{
    EXPECT_FLOAT_EQ(Actual.X, X);
    EXPECT_FLOAT_EQ(Actual.Y, Y);
}

using Fixture::SameContact;
using Fixture::WalkSweepListsInFull;

// TerrainHalfCell must equal 16·√5 computed in double and rounded once to float, about 35.777;
// TerrainCell is pinned to an exact float, the same value as the 2 * S used for edge heights
// below.
TEST(TerrainCollisionConstants, CellSizesAreTheSinglePrecisionValues)
{
    EXPECT_EQ(TerrainHalfCell, static_cast<float>(16.0 * std::sqrt(5.0)));
    EXPECT_EQ(TerrainCell, 71.5541763305664f);
}

TEST(TerrainCollisionBuild, SingleGroundTileGivesFourSegmentsInReverseOrder)
{
    // Grid of 4 columns and 5 rows; markers are indexed column * Rows + row, so Markers[1 * 5 + 2]
    // is column 1, row 2.
    Fixture::FTerrainGridBuilder Grid(4, 5);
    Grid.Place(1, 1, TerrainLayerGround, ETerrainKind::Ground);
    const FTerrainCollision Collision = BuildOrFail(Grid.Build());

    EXPECT_EQ(Collision.Columns, 4u);
    EXPECT_EQ(Collision.Rows, 5u);
    ASSERT_EQ(Collision.Markers.size(), 20u);
    // One ground tile at (1, 1) sets a value in each of the four cells (1,2), (2,2), (1,3) and
    // (2,3).
    EXPECT_EQ(Collision.Markers[1 * 5 + 2], 30);
    EXPECT_EQ(Collision.Markers[2 * 5 + 2], 120);
    EXPECT_EQ(Collision.Markers[1 * 5 + 3], 135);
    EXPECT_EQ(Collision.Markers[2 * 5 + 3], 225);

    // S4 and S6 are 4S and 6S written as float literals (35.77709 × 4 = 143.10835, × 6 =
    // 214.66254).
    const float S4 = 143.10835f;
    const float S6 = 214.66254f;
    ASSERT_EQ(Collision.Shapes.size(), 4u);
    struct FExpected
    {
        FVector2 A;
        FVector2 B;
    };
    // Shapes come out in reverse order of the marker values they are labelled with, 225 first and
    // 30 last; the vertical edges lie at x 6S and 4S from y 0 to 2S, the horizontal ones at y 2S
    // and 0 from x 4S to 6S.
    const FExpected Expected[] = {
        {{S6, 0.0f}, {S6, 2 * S}},  // 225
        {{S4, 2 * S}, {S6, 2 * S}}, // 135
        {{S4, 0.0f}, {S6, 0.0f}},   // 120
        {{S4, 0.0f}, {S4, 2 * S}},  // 30
    };
    for (uint64_t I = 0; I < 4; ++I)
    {
        SCOPED_TRACE(I);
        const FTerrainShape& Shape = Collision.Shapes[I];
        EXPECT_EQ(Shape.PointCount, 2u);
        EXPECT_EQ(Shape.Water, 0);
        ExpectPoint(Shape.Points[0], Expected[I].A.X, Expected[I].A.Y);
        ExpectPoint(Shape.Points[1], Expected[I].B.X, Expected[I].B.Y);
        // The third point must stay zero, so a two-point edge writes nothing past its used points.
        ExpectPoint(Shape.Points[2], 0.0f, 0.0f);
    }
}

TEST(TerrainCollisionBuild, SweepListsHoldBothEndsOfEveryShapeInOrder)
{
    Fixture::FTerrainGridBuilder Grid(8, 10);
    // Two full tiles and a half tile give shapes of different extents to sort.
    Grid.Place(1, 1, TerrainLayerGround, ETerrainKind::Ground).Place(4, 3, TerrainLayerGround, ETerrainKind::Ground);
    Grid.Place(2, 5, TerrainLayerGround, ETerrainKind::HalfGround);
    const FTerrainCollision Collision = BuildOrFail(Grid.Build());
    for (int Axis = 0; Axis < 2; ++Axis)
    {
        const auto& List = Collision.SweepLists[Axis];
        // Every shape contributes exactly one start and one end entry per axis.
        ASSERT_EQ(List.size(), 2 * Collision.Shapes.size());
        for (uint64_t I = 1; I < List.size(); ++I)
        {
            // Sorted means no entry may come before its predecessor; equal neighbours are allowed.
            EXPECT_FALSE(SweepEntryBefore(List[I], List[I - 1])) << I;
        }
        for (const FSweepEntry& Entry : List)
        {
            const FTerrainBounds B = ShapeBounds(Collision.Shapes[Entry.Index]);
            const float Min = Axis == 0 ? B.MinX : B.MinY;
            const float Max = Axis == 0 ? B.MaxX : B.MaxY;
            // End entries carry the shape's maximum on that axis, start entries its minimum.
            EXPECT_EQ(Entry.Coordinate, Entry.IsEnd ? Max : Min);
        }
    }
}

TEST(TerrainCollisionBuild, SweepOrderBreaksTiesByIndexDescendingThenLowerEndFirst)
{
    // Entries are {coordinate, shape index, is-end}; the NaN entry checks where an unordered key
    // lands.
    std::vector<FSweepEntry> List = {{5.0f, 1, 1}, {5.0f, 1, 0}, {5.0f, 2, 1}, {-1.0f, 0, 0}, {NaN, 3, 0}};
    SortSweepList(List);
    // Expected order: -1 first; at 5 the higher index 2 before index 1; within index 1 its start
    // before its end; NaN last.
    EXPECT_EQ(List[0].Index, 0u);
    EXPECT_EQ(List[1].Index, 2u);
    EXPECT_EQ(List[2].Index, 1u);
    EXPECT_EQ(List[2].IsEnd, 0);
    EXPECT_EQ(List[3].IsEnd, 1);
    EXPECT_EQ(List[4].Index, 3u);
}

TEST(TerrainCollisionBuild, ObstacleOnGroundBecomesOneSquare)
{
    Fixture::FTerrainGridBuilder Grid(4, 5);
    // Ground and an obstacle on the same cell collapse into one four-point square instead of four
    // separate edges.
    Grid.Place(1, 1, TerrainLayerGround, ETerrainKind::Ground).Place(1, 1, TerrainLayerWall, ETerrainKind::Obstacle);
    const FTerrainCollision Collision = BuildOrFail(Grid.Build());
    ASSERT_EQ(Collision.Shapes.size(), 1u);
    const FTerrainShape& Square = Collision.Shapes[0];
    EXPECT_EQ(Square.PointCount, 4u);
    // The square starts at (4S, 0) and runs through (6S, 0) and (6S, 2S) to (4S, 2S), the same
    // outline as the lone tile's four edges.
    ExpectPoint(Square.Points[0], 143.10835f, 0.0f);
    ExpectPoint(Square.Points[1], 214.66254f, 0.0f);
    ExpectPoint(Square.Points[2], 214.66254f, 2 * S);
    ExpectPoint(Square.Points[3], 143.10835f, 2 * S);
}

TEST(TerrainCollisionBuild, NeighbouringGroundTilesShareNoEdge)
{
    Fixture::FTerrainGridBuilder Grid(6, 8);
    // Tiles at (1,1) and (2,2) both mark cell (2,3), whose marker holds the two values ORed
    // together.
    Grid.Place(1, 1, TerrainLayerGround, ETerrainKind::Ground).Place(2, 2, TerrainLayerGround, ETerrainKind::Ground);
    const FTerrainCollision Collision = BuildOrFail(Grid.Build());
    EXPECT_EQ(Collision.Markers[2 * 8 + 3], 30 | 225);
    // Six shapes instead of eight: both copies of the coincident edge are dropped.
    ASSERT_EQ(Collision.Shapes.size(), 6u);
    // The shared edge is the rising one of cell (2, 3): x = 6S, y from 0 to 2S.
    const float SharedX = 5.0f * S + S;
    for (const FTerrainShape& Shape : Collision.Shapes)
    {
        const FTerrainBounds B = ShapeBounds(Shape);
        // No remaining shape may be the vertical line at x = SharedX starting at y 0.
        EXPECT_FALSE(B.MinX == SharedX && B.MaxX == SharedX && B.MinY == 0.0f) << B.MinX << " " << B.MinY;
    }
}

TEST(TerrainCollisionBuild, HalfRoofClearsTheUpperHalvesItCovers)
{
    Fixture::FTerrainGridBuilder Grid(4, 5);
    // The half roof on the same cell zeroes the row-3 markers while row 2 keeps 30 and 120.
    Grid.Place(1, 1, TerrainLayerGround, ETerrainKind::Ground).Place(1, 1, TerrainLayerRoof, ETerrainKind::HalfRoof);
    const FTerrainCollision Collision = BuildOrFail(Grid.Build());
    EXPECT_EQ(Collision.Markers[1 * 5 + 2], 30);
    EXPECT_EQ(Collision.Markers[2 * 5 + 2], 120);
    EXPECT_EQ(Collision.Markers[1 * 5 + 3], 0);
    EXPECT_EQ(Collision.Markers[2 * 5 + 3], 0);
}

TEST(TerrainCollisionBuild, ObjectNumbersOutsideTheKindListReadAsNothing)
{
    Fixture::FTerrainGridBuilder Grid(4, 5);
    FLevel Level = Grid.Build();
    // Layer values 300 and -1 lie outside the kind list; the build must still succeed and yield no
    // markers and no shapes.
    Level.Cells[1 * 5 + 1].Layers[0] = 300;
    Level.Cells[2 * 5 + 1].Layers[0] = -1;
    const FTerrainCollision Collision = BuildOrFail(Level);
    EXPECT_TRUE(Collision.Shapes.empty());
    for (const int32_t Marker : Collision.Markers)
    {
        EXPECT_EQ(Marker, 0);
    }
}

TEST(TerrainCollisionBuild, LoadedLevelGivesTheSameShapesAsItsGrid)
{
    Fixture::FLevelBuilder Bundle;
    // The same layout written into an archive and read back through LoadLevel: ground at (1,1) and
    // (2,2) plus a wall at (2,2).
    Bundle.ClearTerrain().Grid(4, 5).Ground(1, 1).Ground(2, 2).Wall(2, 2);
    const FResourceArchive Archive = Bundle.Open();
    const auto Level = LoadLevel(Archive, Bundle.LevelPath());
    ASSERT_TRUE(Level.has_value()) << Level.error();
    const FTerrainCollision Loaded = BuildOrFail(*Level);

    Fixture::FTerrainGridBuilder Grid(4, 5);
    Grid.Place(1, 1, TerrainLayerGround, ETerrainKind::Ground).Place(2, 2, TerrainLayerGround, ETerrainKind::Ground);
    Grid.Place(2, 2, TerrainLayerWall, ETerrainKind::Obstacle);
    const FTerrainCollision Expected = BuildOrFail(Grid.Build());

    EXPECT_EQ(Loaded.Markers, Expected.Markers);
    // The obstacle's square and the ground tile's outline.
    EXPECT_EQ(std::count_if(Loaded.Shapes.begin(), Loaded.Shapes.end(),
                            [](const FTerrainShape& Shape) { return Shape.PointCount == 4; }),
              1);
    // Shape order and points must match too, not only the counts, so the loader must hand the
    // build identical cells.
    ASSERT_EQ(Loaded.Shapes.size(), Expected.Shapes.size());
    for (uint64_t I = 0; I < Loaded.Shapes.size(); ++I)
    {
        EXPECT_EQ(Loaded.Shapes[I].PointCount, Expected.Shapes[I].PointCount) << I;
        EXPECT_EQ(Loaded.Shapes[I].Points, Expected.Shapes[I].Points) << I;
    }
}

TEST(TerrainCollisionBuild, RejectsGridsThatDoNotMatchTheirCells)
{
    struct FCase
    {
        uint32_t Columns;
        uint32_t Rows;
        uint64_t Cells;
    };
    // Zero columns, zero rows, and cell counts one short of and one past 4 × 5 = 20 are each
    // rejected with the same message.
    const FCase Cases[] = {{0, 5, 0}, {4, 0, 0}, {4, 5, 19}, {4, 5, 21}};
    for (const FCase& Case : Cases)
    {
        FLevel Level;
        Level.MapColumns = Case.Columns;
        Level.MapRows = Case.Rows;
        Level.Cells.resize(Case.Cells);
        const auto Built = BuildTerrainCollision(Level);
        ASSERT_FALSE(Built.has_value());
        EXPECT_EQ(Built.error(), "Invalid terrain collision grid");
    }
}

TEST(TerrainCollisionWater, EdgeAlongWaterIsFlaggedAndSkippable)
{
    Fixture::FTerrainGridBuilder Grid(4, 5);
    Grid.Place(1, 1, TerrainLayerGround, ETerrainKind::Ground).Place(0, 0, TerrainLayerGround, ETerrainKind::Water);
    const FTerrainCollision Collision = BuildOrFail(Grid.Build());
    // The marker at (1,2) gains the 256 bit alongside 30, and shape 3, the edge labelled 30 in the
    // first build test, is the only one flagged as water.
    EXPECT_EQ(Collision.Markers[1 * 5 + 2], 30 | 256);
    ASSERT_EQ(Collision.Shapes.size(), 4u);
    ASSERT_EQ(Collision.Shapes[3].Water, 1);
    for (uint64_t I = 0; I < 3; ++I)
    {
        EXPECT_EQ(Collision.Shapes[I].Water, 0);
    }

    const float X = Collision.Shapes[3].Points[0].X;
    // A radius-5 circle moves from 10 to 3 units left of that edge at height S, so its rim crosses
    // the edge during the step.
    const FCircle Prev{X - 10.0f, S, 5.0f};
    const FCircle Cur{X - 3.0f, S, 5.0f};
    const auto Reported = FindTerrainContact(Collision, Prev, Cur, 0);
    ASSERT_TRUE(Reported.has_value());
    EXPECT_EQ(Reported->ShapeIndex, 3u);
    EXPECT_EQ(Reported->Water, 1);
    ExpectPoint(Reported->Point, X, S);
    // Passing 1 as the last argument skips water shapes, and no other shape is in reach, so
    // nothing is reported.
    EXPECT_FALSE(FindTerrainContact(Collision, Prev, Cur, 1).has_value());
}

TEST(TerrainCollisionWater, WaterEdgeIsNeverMergedIntoASquare)
{
    Fixture::FTerrainGridBuilder Grid(4, 5);
    Grid.Place(1, 1, TerrainLayerGround, ETerrainKind::Ground).Place(1, 1, TerrainLayerWall, ETerrainKind::Obstacle);
    // Water placed on the ground layer of the obstacle's own cell.
    Grid.Place(1, 1, TerrainLayerGround, ETerrainKind::Water);
    const FTerrainCollision Collision = BuildOrFail(Grid.Build());
    // The obstacle's four edges all face the water under it.
    ASSERT_EQ(Collision.Shapes.size(), 4u);
    for (const FTerrainShape& Shape : Collision.Shapes)
    {
        // Because each edge is flagged as water, none of them may be fused into a four-point
        // square.
        EXPECT_EQ(Shape.PointCount, 2u);
    }
}

TEST(TerrainCircleContact, VerticalWallTouchedOrPassedThrough)
{
    const FTerrainShape Wall = Segment({100.0f, 0.0f}, {100.0f, 200.0f});
    const FCircle Prev{50.0f, 100.0f, 20.0f};
    // An end position whose rim just reaches x 100 and one that passes right through the wall both
    // report the point level with the centre, (100, 100).
    for (const float EndX : {80.0f, 150.0f})
    {
        const auto Point = CircleContact(Prev, {EndX, 100.0f, 20.0f}, Wall);
        ASSERT_TRUE(Point.has_value()) << EndX;
        ExpectPoint(*Point, 100.0f, 100.0f);
    }
}

TEST(TerrainCircleContact, NearAnEndTakesTheNearestPointOfTheEdge)
{
    const FTerrainShape Wall = Segment({100.0f, 0.0f}, {100.0f, 200.0f});
    // The current centre (97, 203) is about 4.24 from the wall's end (100, 200), inside radius 5,
    // and that end is the nearest point of the edge.
    const auto Point = CircleContact({90.0f, 210.0f, 5.0f}, {97.0f, 203.0f, 5.0f}, Wall);
    ASSERT_TRUE(Point.has_value());
    ExpectPoint(*Point, 100.0f, 200.0f);
}

TEST(TerrainCircleContact, CrossingAFloorAtAnAngleFollowsTheLineOfMotion)
{
    const FTerrainShape Floor = Segment({0.0f, 50.0f}, {200.0f, 50.0f});
    // Passes y = 50 entirely; the contact is where the line of motion has
    // the circle's edge on the floor.
    const auto Point = CircleContact({100.0f, 10.0f, 5.0f}, {140.0f, 90.0f, 5.0f}, Floor);
    ASSERT_TRUE(Point.has_value());
    // The rim meets the floor when the centre reaches y 45, 35 of the 80 units travelled, so x =
    // 100 + 40 · 35 / 80 = 117.5.
    ExpectPoint(*Point, 100.0f + 40.0f * 35.0f / 80.0f, 50.0f);
}

TEST(TerrainCircleContact, NoContactForBadRadiiOrShapes)
{
    const FTerrainShape Wall = Segment({100.0f, 0.0f}, {100.0f, 200.0f});
    FTerrainShape Odd = Wall;
    // A shape claiming three points is neither an edge nor a square and yields no contact.
    Odd.PointCount = 3;
    const FCircle Good{95.0f, 100.0f, 10.0f};
    EXPECT_FALSE(CircleContact(Good, Good, Odd).has_value());
    // A zero, negative or NaN radius on either circle gives no contact.
    EXPECT_FALSE(CircleContact(Good, {95.0f, 100.0f, 0.0f}, Wall).has_value());
    EXPECT_FALSE(CircleContact({95.0f, 100.0f, -1.0f}, Good, Wall).has_value());
    EXPECT_FALSE(CircleContact(Good, {95.0f, 100.0f, NaN}, Wall).has_value());
    // A circle that stays put yet already overlaps the wall (centre 95, radius 10) does report
    // contact here, unlike FindTerrainContact below.
    EXPECT_TRUE(CircleContact(Good, Good, Wall).has_value());
}

TEST(TerrainContact, MovingStraightTowardASegmentMeetsItAtTheFootOfThePerpendicular)
{
    const FTerrainCollision Collision =
        CollisionFromShapes({Segment({100.0f, 0.0f}, {100.0f, 100.0f}), Segment({0.0f, 300.0f}, {100.0f, 300.0f})});
    struct FCase
    {
        FVector2 From;
        FVector2 To;
        uint64_t Shape;
        FVector2 Foot;
    };
    // Each circle starts with its rim 0.25 past the line and moves one unit further in, from
    // either side; the contact is the perpendicular foot level with the centre.
    const FCase Cases[] = {
        {{95.25f, 50.0f}, {96.25f, 50.0f}, 0, {100.0f, 50.0f}},
        {{104.75f, 50.0f}, {103.75f, 50.0f}, 0, {100.0f, 50.0f}},
        {{50.0f, 295.25f}, {50.0f, 296.25f}, 1, {50.0f, 300.0f}},
        {{50.0f, 304.75f}, {50.0f, 303.75f}, 1, {50.0f, 300.0f}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.From.X << "," << Case.From.Y);
        const FCircle Prev{Case.From.X, Case.From.Y, 5.0f};
        const FCircle Cur{Case.To.X, Case.To.Y, 5.0f};
        const auto Contact = FindTerrainContact(Collision, Prev, Cur, 0);
        ASSERT_TRUE(Contact.has_value());
        EXPECT_EQ(Contact->ShapeIndex, Case.Shape);
        ExpectPoint(Contact->Point, Case.Foot.X, Case.Foot.Y);
        // The indexed query must agree with the full walk of the sweep lists.
        EXPECT_TRUE(SameContact(Contact, WalkSweepListsInFull(Collision, Prev, Cur, 0)));
    }
}

TEST(TerrainContact, BuiltTileIsMetFromEitherSide)
{
    Fixture::FTerrainGridBuilder Grid(4, 5);
    Grid.Place(1, 1, TerrainLayerGround, ETerrainKind::Ground);
    const FTerrainCollision Collision = BuildOrFail(Grid.Build());
    // Shape 3 is the tile's vertical edge at x = 4S, as the first build test shows.
    const float X = Collision.Shapes[3].Points[0].X;
    for (const float Side : {-1.0f, 1.0f})
    {
        // Starting 4.75 from the edge on either side and moving one unit closer, the radius-5
        // circle overlaps it; both sides must report the same point.
        const auto Contact = FindTerrainContact(Collision, {X + Side * 4.75f, S, 5.0f}, {X + Side * 3.75f, S, 5.0f}, 0);
        ASSERT_TRUE(Contact.has_value());
        EXPECT_EQ(Contact->ShapeIndex, 3u);
        ExpectPoint(Contact->Point, X, S);
    }
}

TEST(TerrainContact, BodyThatDoesNotMoveMeetsNothing)
{
    const FTerrainCollision Collision = CollisionFromShapes({Segment({100.0f, 0.0f}, {100.0f, 100.0f})});
    const FCircle Still{100.0f, 50.0f, 10.0f};
    // Identical previous and current circles report nothing, even though this one overlaps the
    // segment.
    EXPECT_FALSE(FindTerrainContact(Collision, Still, Still, 0).has_value());
    // Moving sideways only, the low side changes on that axis alone.
    EXPECT_TRUE(FindTerrainContact(Collision, {90.0f, 50.0f, 10.0f}, Still, 0).has_value());
}

TEST(TerrainContact, ContactNearestToTheCurrentCentreWins)
{
    const FTerrainCollision Collision =
        CollisionFromShapes({Segment({100.0f, 0.0f}, {100.0f, 100.0f}), Segment({106.0f, 0.0f}, {106.0f, 100.0f})});
    struct FCase
    {
        float From;
        float To;
        uint64_t Shape;
        float X;
    };
    // Moving right to 104, the wall at 106 is 2 away and beats the one at 100, 4 away; moving left
    // to 102, the wall at 100 wins the same way.
    const FCase Cases[] = {{60.0f, 104.0f, 1, 106.0f}, {150.0f, 102.0f, 0, 100.0f}};
    for (const FCase& Case : Cases)
    {
        const auto Contact = FindTerrainContact(Collision, {Case.From, 50.0f, 10.0f}, {Case.To, 50.0f, 10.0f}, 0);
        ASSERT_TRUE(Contact.has_value()) << Case.From;
        EXPECT_EQ(Contact->ShapeIndex, Case.Shape) << Case.From;
        ExpectPoint(Contact->Point, Case.X, 50.0f);
    }
}

TEST(TerrainContactCloser, ComparesAxisByAxisBeforeDistance)
{
    struct FCase
    {
        FVector2 Kept;
        FVector2 New;
        bool bCurrentCloser;
    };
    const FCase Cases[] = {
        {{1.0f, 1.0f}, {2.0f, 2.0f}, true}, {{2.0f, 0.0f}, {0.0f, 1.5f}, false},   {{3.0f, 4.0f}, {3.0f, 4.0f}, false},
        {{0.0f, 1.0f}, {3.0f, 0.0f}, true}, {{-1.0f, -1.0f}, {0.5f, 0.5f}, false},
    };
    for (const FCase& Case : Cases)
    {
        // Each case also checks the two functions are exact opposites; for equal points the new
        // contact counts as closer.
        EXPECT_EQ(CurrentContactIsCloser(Case.Kept, Case.New, {0.0f, 0.0f}), Case.bCurrentCloser)
            << Case.Kept.X << "," << Case.Kept.Y << " vs " << Case.New.X << "," << Case.New.Y;
        EXPECT_EQ(NewContactIsCloser(Case.Kept, Case.New, {0.0f, 0.0f}), !Case.bCurrentCloser);
    }
}

TEST(TerrainShapeBounds, CountsOnlyThePointsInUse)
{
    FTerrainShape Shape;
    // The last two points lie far outside the first two, so using them shows up in the bounds.
    Shape.Points = {{{5.0f, -2.0f}, {-3.0f, 9.0f}, {100.0f, 100.0f}, {-100.0f, -100.0f}}};
    struct FCase
    {
        uint64_t Count;
        FTerrainBounds Expected;
    };
    // A count of 0 still reads the first point, giving the same bounds as a count of 1.
    const FCase Cases[] = {{0, {5.0f, -2.0f, 5.0f, -2.0f}},
                           {1, {5.0f, -2.0f, 5.0f, -2.0f}},
                           {2, {-3.0f, -2.0f, 5.0f, 9.0f}},
                           {4, {-100.0f, -100.0f, 100.0f, 100.0f}}};
    for (const FCase& Case : Cases)
    {
        Shape.PointCount = Case.Count;
        const FTerrainBounds B = ShapeBounds(Shape);
        EXPECT_EQ(B.MinX, Case.Expected.MinX) << Case.Count;
        EXPECT_EQ(B.MinY, Case.Expected.MinY) << Case.Count;
        EXPECT_EQ(B.MaxX, Case.Expected.MaxX) << Case.Count;
        EXPECT_EQ(B.MaxY, Case.Expected.MaxY) << Case.Count;
    }
}

// A random terrain: mostly ground with walls, obstacles, half tiles and water.
FLevel RandomTerrain(std::mt19937& Random, uint32_t Columns, uint32_t Rows)
{
    Fixture::FTerrainGridBuilder Grid(Columns, Rows);
    // Kind numbers 0 to 15 are cast straight to ETerrainKind for the wall and roof layers.
    std::uniform_int_distribution<int> Kind(0, 15);
    std::uniform_int_distribution<int> Percent(0, 99);
    for (uint32_t C = 0; C < Columns; ++C)
    {
        for (uint32_t R = 0; R < Rows; ++R)
        {
            // About 60% of cells get ground, 15% of which is water instead; walls follow on 25%
            // and roofs on 10%, each drawn independently.
            if (Percent(Random) < 60)
            {
                Grid.Place(C, R, TerrainLayerGround, Percent(Random) < 15 ? ETerrainKind::Water : ETerrainKind::Ground);
            }
            if (Percent(Random) < 25)
            {
                Grid.Place(C, R, TerrainLayerWall, static_cast<ETerrainKind>(Kind(Random)));
            }
            if (Percent(Random) < 10)
            {
                Grid.Place(C, R, TerrainLayerRoof, static_cast<ETerrainKind>(Kind(Random)));
            }
        }
    }
    return Grid.Build();
}

float RandomSpecial(std::mt19937& Random, float Usual)
{
    // Draws one of 61 outcomes, so each of the five special values appears about once in 61 and
    // the given value otherwise.
    switch (std::uniform_int_distribution<int>(0, 60)(Random))
    {
    case 0:
        return NaN;
    case 1:
        return Inf;
    case 2:
        return -Inf;
    case 3:
        return 0.0f;
    case 4:
        return 1e30f;
    default:
        return Usual;
    }
}

TEST(TerrainContactEquivalence, BucketedAndWindowedQueriesAgreeWithTheFullWalk)
{
    // Fixed seed, so a failure replays with the same levels and queries.
    std::mt19937 Random(1234);
    uint64_t Contacts = 0;
    for (int Level = 0; Level < 12; ++Level)
    {
        const uint32_t Columns = 4 + Random() % 30;
        const uint32_t Rows = 4 + Random() % 40;
        const FTerrainCollision Collision = BuildOrFail(RandomTerrain(Random, Columns, Rows));
        // Query positions cover x from 0 to (Columns + Rows)·S and y from -Columns·S to Rows·S,
        // each with a 20-unit margin.
        const float MaxX = static_cast<float>(Columns + Rows) * S;
        std::uniform_real_distribution<float> X(-20.0f, MaxX + 20.0f);
        std::uniform_real_distribution<float> Y(-static_cast<float>(Columns) * S - 20.0f,
                                                static_cast<float>(Rows) * S + 20.0f);
        std::uniform_real_distribution<float> Step(-40.0f, 40.0f);
        std::uniform_real_distribution<float> Radius(0.5f, 30.0f);
        for (int Query = 0; Query < 3000; ++Query)
        {
            FCircle Prev{X(Random), Y(Random), Radius(Random)};
            // Some steps move along one axis only, some land on grid lines.
            const int Shape = Query % 4;
            // Shape 1 keeps X and shape 2 keeps Y; every seventh query keeps the radius.
            FCircle Cur{Prev.X + (Shape == 1 ? 0.0f : Step(Random)), Prev.Y + (Shape == 2 ? 0.0f : Step(Random)),
                        Query % 7 == 0 ? Prev.Radius : Radius(Random)};
            if (Shape == 3)
            {
                // Snaps the current X to the nearest multiple of S, where built edges lie.
                Cur.X = std::round(Cur.X / S) * S;
            }
            // Special values replace the current X, the current radius or the previous Y, each
            // about once in 61.
            Cur.X = RandomSpecial(Random, Cur.X);
            Cur.Radius = RandomSpecial(Random, Cur.Radius);
            Prev.Y = RandomSpecial(Random, Prev.Y);
            // Alternates between keeping and skipping water shapes.
            const uint8_t SkipWater = Query % 2;
            const auto Expected = WalkSweepListsInFull(Collision, Prev, Cur, SkipWater);
            Contacts += Expected.has_value();
            const auto Fast = FindTerrainContact(Collision, Prev, Cur, SkipWater);
            const auto Windowed = FindTerrainContactBySweep(Collision, Prev, Cur, SkipWater);
            // Both faster queries must give the full walk's answer under SameContact.
            ASSERT_TRUE(SameContact(Fast, Expected))
                << "level " << Level << " query " << Query << " prev " << Prev.X << "," << Prev.Y << "," << Prev.Radius
                << " cur " << Cur.X << "," << Cur.Y << "," << Cur.Radius;
            ASSERT_TRUE(SameContact(Windowed, Expected)) << "level " << Level << " query " << Query;
        }
    }
    // The scenes must actually produce contacts for the comparison to mean anything.
    EXPECT_GT(Contacts, 2000u);
}

TEST(TerrainContactEquivalence, HandMadeCollisionWithoutBucketsStillAnswers)
{
    FTerrainCollision Collision = CollisionFromShapes({Segment({100.0f, 0.0f}, {100.0f, 100.0f})});
    // Clearing the shape grid leaves only the sweep lists, and the query must still find the wall.
    Collision.Grid = {};
    const auto Contact = FindTerrainContact(Collision, {90.0f, 50.0f, 5.0f}, {97.0f, 50.0f, 5.0f}, 0);
    ASSERT_TRUE(Contact.has_value());
    ExpectPoint(Contact->Point, 100.0f, 50.0f);
}

} // namespace
