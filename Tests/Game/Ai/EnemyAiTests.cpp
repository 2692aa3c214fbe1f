/*
 * Exercises the mobile-enemy AI with gtest: route legs and obstacle boxes, hull turning, how
 * seekers pick targets and search routes, and how patrollers and random movers choose where to go.
 * Most tests fill an FEnemyScene with enemies and test players and advance it with Step, which
 * runs UpdateMobileEnemies once per 14 ms tick. The assertions then read the follower, the AiFlags
 * bits and the Activity code that the updates left behind. Results depend on how many Step calls
 * came before, since countdowns and followers carry over between calls. FBlockScene and
 * FWandererScene derive from FEnemyScene and build real terrain collision from a grid.
 */
#include "Core/Directions.h"
#include "Game/Ai/EnemyAi.h"
#include "Game/Ai/EnemyRoutes.h"
#include "Game/Ai/EnemySteering.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Support/TerrainGridBuilder.h"
#include "Support/World/EnemyFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Fixture;

namespace
{
// Milliseconds passed to every update; expectations such as 75 - Tick or 500 - Tick are counted in
// these steps.
constexpr int32_t Tick = 14;

FVector2 Plus(FVector2 A, FVector2 B)
{
    return {A.X + B.X, A.Y + B.Y};
}

// Holds everything UpdateMobileEnemies reads or writes. Collision starts empty, so routes meet no
// obstacles unless a derived scene builds terrain into it.
struct FEnemyScene
{
    FLevel Level = EnemyLevel(8);
    FTerrainCollision Collision;
    FWorld World = ArmedWorld(400.0f, 300);
    std::vector<FObject> Objects;
    std::vector<FTestPlayer> Players;

    void Step(int Count = 1)
    {
        // Views are made once per call, so a player moved between Step calls is seen, while
        // Step(n) uses one set of views for all n updates.
        std::vector<FPlayerView> Views = ViewsOf(Players);
        for (int Index = 0; Index < Count; ++Index)
        {
            UpdateMobileEnemies(&World, Objects, Tick, Collision, Level, Views);
        }
    }
    // Both accessors dereference without a check: the object must have a mobile part, and
    // SeekerFollower also needs a seeker part.
    FMobilePart& Mobile(size_t Index = 0) { return *Objects[Index].Mobile; }
    FRouteFollower& SeekerFollower(size_t Index = 0) { return Mobile(Index).Seeker->Follower; }
};
} // namespace

TEST(EnemyRoutes, AdvanceLegWalksThePathAndStopsAtItsEnd)
{
    FRouteFollower Follower;
    // A default follower has no Path, so there is no leg to advance to.
    EXPECT_FALSE(AdvanceLeg(Follower));

    // Three points make two legs; SegmentIndex starts at 0 and each advancing call raises it by
    // one.
    Follower.Path = FRoute{{{0, 0}, {0, 100}, {30, 100}}, 0};
    ASSERT_TRUE(AdvanceLeg(Follower));
    EXPECT_EQ(Follower.Path->SegmentIndex, 1u);
    EXPECT_EQ(Follower.LegEnd, (FVector2{0, 100}));
    EXPECT_EQ(Follower.LegVector, (FVector2{0, 100}));
    // The first leg runs from (0,0) to (0,100): vector (0,100), squared length 100 × 100 = 10000,
    // direction 0 along +y.
    EXPECT_EQ(Follower.LegLengthSq, 10000.0f);
    EXPECT_EQ(Follower.LegDirection, 0);
    ASSERT_TRUE(AdvanceLeg(Follower));
    EXPECT_EQ(Follower.LegStart, (FVector2{0, 100}));
    // The second leg goes from (0,100) to (30,100), along +x, which is direction 6.
    EXPECT_EQ(Follower.LegDirection, 6);
    EXPECT_TRUE(IsOnLastLeg(Follower));
    // Running off the last point fails and leaves SegmentIndex at 3, the point count, where later
    // calls keep it.
    EXPECT_FALSE(AdvanceLeg(Follower));
    EXPECT_EQ(Follower.Path->SegmentIndex, 3u);
    EXPECT_FALSE(AdvanceLeg(Follower));
    EXPECT_EQ(Follower.Path->SegmentIndex, 3u);

    // A leg of zero length has no direction.
    Follower.Path = FRoute{{{5, 5}, {5, 5}}, 0};
    // The two points coincide, so AdvanceLeg fails here as well.
    EXPECT_FALSE(AdvanceLeg(Follower));
    EXPECT_EQ(Follower.LegDirection, NoDirection);
}

TEST(EnemyRoutes, DirectionOfScreenVectorGoesThroughTheGroundPlane)
{
    EXPECT_EQ(DirectionOfScreenVector({0, 0}), NoDirection);
    for (const FVector2 Screen : {FVector2{64, 32}, FVector2{0, 32}, FVector2{-64, 32}, FVector2{-10, -70},
                                  FVector2{100, -3}, FVector2{0.5f, 0.25f}})
    {
        // Each vector, one per screen quadrant plus a fractional one, must give the same direction
        // as converting it to the ground plane first and calling FindDirection.
        EXPECT_EQ(DirectionOfScreenVector(Screen), FindDirection(ScreenToWorld(Screen)))
            << Screen.X << ", " << Screen.Y;
    }
    // Screen right-down along a tile edge is the ground plane's +x.
    EXPECT_EQ(DirectionOfScreenVector({64, 32}), 6);
}

TEST(EnemyRoutes, ObstacleBoxesSpanEveryShape)
{
    FTerrainCollision Collision;
    // Each shape gives its points, then a count and a water value; shape 0's box spans x −5..10
    // and y 20..40, and its final 1 reappears as Water.
    Collision.Shapes.push_back({{FVector2{10, 40}, FVector2{-5, 20}}, 2, 1});
    Collision.Shapes.push_back({{FVector2{0, 0}, FVector2{30, 0}, FVector2{30, 9}, FVector2{-2, 9}}, 4, 0});
    // Two points are listed but the count is 1, and the box covers only (7,8): the count, not the
    // list, decides which points enter.
    Collision.Shapes.push_back({{FVector2{7, 8}, FVector2{99, 99}}, 1, 0});
    // One box per shape, in shape order.
    const std::vector<FObstacleBox> Boxes = BuildRouteObstacles(Collision);
    ASSERT_EQ(Boxes.size(), 3u);
    EXPECT_EQ(Boxes[0].MinX, -5.0f);
    EXPECT_EQ(Boxes[0].MinY, 20.0f);
    EXPECT_EQ(Boxes[0].MaxX, 10.0f);
    EXPECT_EQ(Boxes[0].MaxY, 40.0f);
    EXPECT_EQ(Boxes[0].Water, 1);
    EXPECT_EQ(Boxes[1].MinX, -2.0f);
    EXPECT_EQ(Boxes[1].MaxX, 30.0f);
    EXPECT_EQ(Boxes[1].MaxY, 9.0f);
    // A shape of one point is that point.
    EXPECT_EQ(Boxes[2].MinX, 7.0f);
    EXPECT_EQ(Boxes[2].MaxX, 7.0f);
    EXPECT_EQ(Boxes[2].MaxY, 8.0f);
    EXPECT_EQ(Boxes[2].Disabled + Boxes[2].Actor, 0);
}

TEST(EnemyRoutes, LeavingTheLegBoxEndsTheFollowing)
{
    FObject Enemy = MobileEnemy({0, 0}, 0);
    Enemy.Motion.WorldPosition = {50, 100};
    Enemy.Props.Radius = 10.0f;
    Enemy.Motion.InertiaSpeed = 5.0f;
    FRouteFollower Follower;
    Follower.bFollowing = 1;
    Follower.bSearching = 1;
    // The checks below bear out a box around the leg widened on every side by 25 (2 × 10 + 5): x
    // −25..25 and y −25..225, so (−10,225) is just inside.
    SetLeg(Follower, {0, 0}, {0, 200});
    // 25 units of margin: 2 * radius + speed.
    Enemy.Motion.WorldPosition = {25, 100};
    EXPECT_TRUE(StillNearLeg(Enemy, Follower));
    // Bit 0 of AiFlags marks following and stays set while the enemy is inside the box.
    EXPECT_EQ(Enemy.Mobile->AiFlags & 1u, 1u);
    Enemy.Motion.WorldPosition = {-10, 225};
    EXPECT_TRUE(StillNearLeg(Enemy, Follower));
    Enemy.Motion.WorldPosition = {25.5f, 100};
    // Half a unit past the margin, the following ends: AiFlags bit 0, bFollowing and bSearching
    // are all cleared.
    EXPECT_FALSE(StillNearLeg(Enemy, Follower));
    EXPECT_EQ(Enemy.Mobile->AiFlags & 1u, 0u);
    EXPECT_EQ(Follower.bFollowing, 0);
    EXPECT_EQ(Follower.bSearching, 0);
}

TEST(EnemyTurning, TwoPiecesUpperPieceKeepsItsAngleToTheHull)
{
    FObject Tank = MobileEnemy({0, 0}, 0, 4);
    Tank.Mobile->bTwoPieces = 1;
    Tank.Mobile->TopHeading = 24;
    Tank.Mobile->TopTargetHeading = 2;
    Tank.Props.TurnTimeout = 0;
    // With TurnTimeout 0 the hull steps one heading toward direction 2, and Direction ends one
    // below Heading; the upper piece's heading and target shift by the same step, 24 to 23 and 2
    // to 1.
    TurnHullToward(Tank, 2, Tick, true);
    EXPECT_EQ(Tank.Motion.Heading, 4);
    EXPECT_EQ(Tank.Motion.Direction, 3);
    EXPECT_EQ(Tank.Mobile->TopHeading, 23);
    EXPECT_EQ(Tank.Mobile->TopTargetHeading, 1);
    EXPECT_EQ(Tank.Mobile->bHeadingChanged, 1);
    // Turning toward 6 moves the hull one step the other way, and the upper piece follows back to
    // 24 and 2.
    TurnHullToward(Tank, 6, Tick, true);
    EXPECT_EQ(Tank.Mobile->TopHeading, 24);
    EXPECT_EQ(Tank.Mobile->TopTargetHeading, 2);
}

TEST(EnemyTurning, ASlowVehicleThatCannotTurnOnTheSpotDoesNotTurn)
{
    FObject Jeep = MobileEnemy({0, 0}, 0, 0);
    Jeep.Mobile->bCanTurnOnPlace = 0;
    Jeep.Mobile->TurnTimeout = 100;
    Jeep.Props.SpeedMax = 10.0f;
    Jeep.Motion.InertiaSpeed = 0.5f;
    // At a speed of 0.5 out of a maximum of 10, a jeep that cannot turn on the spot leaves both
    // Heading and bHeadingChanged alone.
    TurnHullToward(Jeep, 6, Tick, false);
    EXPECT_EQ(Jeep.Motion.Heading, 1);
    EXPECT_EQ(Jeep.Mobile->bHeadingChanged, 0);
    // At 2.5 of 10 the turn takes three quarters of the class's timeout.
    Jeep.Motion.InertiaSpeed = 2.5f;
    Jeep.Motion.TurnCountdown = 500;
    // The countdown of 500 ends at 75 − 14 = 61, as if it had restarted from the new timeout; the
    // heading has not moved yet, but bHeadingChanged is set.
    TurnHullToward(Jeep, 6, Tick, false);
    EXPECT_EQ(Jeep.Props.TurnTimeout, 75);
    EXPECT_EQ(Jeep.Motion.TurnCountdown, 75 - Tick);
    EXPECT_EQ(Jeep.Motion.Heading, 1);
    EXPECT_EQ(Jeep.Mobile->bHeadingChanged, 1);
}

TEST(EnemyTurning, AnIdleSeekerCatchesUpOnlyUntilItFacesItsHeading)
{
    struct FCase
    {
        int32_t Countdown;
        int32_t Elapsed;
        int32_t Heading;
        int32_t TargetHeading;
        int32_t EndHeading;
        int32_t EndCountdown;
    };
    // Time-out 10 ms per heading step.
    const FCase Cases[] = {
        {0, 30, 1, 2, 2, -20}, {0, 30, 1, 4, 4, 0},   {0, 30, 1, 6, 4, 0},
        {5, 14, 3, 1, 2, 1},   {-5, 14, 1, 3, 3, -9}, {0, 30, 5, 5, 5, -20},
    };
    // Each row gives the start countdown, elapsed ms, heading and target heading, then the
    // expected heading and countdown. With 30 ms elapsed from 0, the seeker covers three steps, so
    // a target of 6 stops at 4 with the countdown at 0, while a target it already faces takes no
    // step.
    for (const FCase& Case : Cases)
    {
        FEnemyScene Scene;
        Scene.Objects.push_back(SeekerEnemy({400, 400}, 1, SeekerPart(200, 12, 500, 40)));
        FObject& Seeker = Scene.Objects[0];
        Seeker.Props.TurnTimeout = 10;
        // A long scan countdown keeps this single update from scanning for players, so only the
        // turn acts.
        Seeker.Mobile->Seeker->Follower.Countdown = 1000;
        Seeker.Motion.TurnCountdown = Case.Countdown;
        Seeker.Motion.Heading = Case.Heading;
        Seeker.Motion.TargetHeading = Case.TargetHeading;
        // No views are passed, so no player can be seen.
        UpdateMobileEnemies(&Scene.World, Scene.Objects, Case.Elapsed, Scene.Collision, Scene.Level, {});
        const std::string Name = std::to_string(Case.Countdown) + "/" + std::to_string(Case.Elapsed) + ": " +
                                 std::to_string(Case.Heading) + " to " + std::to_string(Case.TargetHeading);
        EXPECT_EQ(Seeker.Motion.Heading, Case.EndHeading) << Name;
        EXPECT_EQ(Seeker.Motion.TurnCountdown, Case.EndCountdown) << Name;
        EXPECT_EQ(Seeker.Motion.Direction, Case.EndHeading - 1) << Name;
    }
}

TEST(EnemyTurning, SpiderTurnsByQuarters)
{
    FObject Spider = MobileEnemy({0, 0}, 0, 0);
    Spider.Mobile->bSpider = 1;
    Spider.Props.TurnTimeout = 0;
    // Direction 4 rounds to 6; direction 21 rounds to 0.
    TurnHullToward(Spider, 4, Tick, false);
    // Direction 4 rounds to 6, and the target heading is that plus one, 7; the hull itself moves a
    // single step, from 1 to 2.
    EXPECT_EQ(Spider.Motion.TargetHeading, 7);
    EXPECT_EQ(Spider.Motion.Heading, 2);
    EXPECT_EQ(Spider.Motion.Direction, 0);
    Spider.Motion.Heading = 6;
    // From heading 6 the rounded direction 0 gives target heading 1, and the hull steps down to 5,
    // the shorter way round.
    TurnHullToward(Spider, 21, Tick, false);
    EXPECT_EQ(Spider.Motion.TargetHeading, 1);
    EXPECT_EQ(Spider.Motion.Heading, 5);
}

TEST(Seeker, WithoutAVisiblePlayerStartsNoSearch)
{
    FEnemyScene Scene;
    Scene.Objects.push_back(SeekerEnemy({400, 400}, 1, SeekerPart(200, 12, 500, 40)));
    // The player stands 300 ground units straight ahead, along +y.
    Scene.Players.push_back(TestPlayerAtWorld(Plus(ScreenToWorld({400, 400}), {0, 300}), 0));
    Scene.Step();
    // With nobody seen, the scan sets AiFlags bit 1, leaves Activity at 1 and rearms the scan
    // countdown to 500, the third value given to SeekerPart.
    EXPECT_EQ(Scene.Mobile().AiFlags & 2u, 2u);
    EXPECT_EQ(Scene.SeekerFollower().bSearching, 0);
    EXPECT_EQ(Scene.Mobile().Seeker->bHasTarget, 0);
    EXPECT_EQ(Scene.Mobile().Activity, 1u);
    EXPECT_EQ(Scene.SeekerFollower().Countdown, 500);
}

TEST(Seeker, GuardianWithoutAVisiblePlayerPlansToItsPlace)
{
    FEnemyScene Scene;
    FSeekerPart Guard = SeekerPart(200, 2, 500, 40);
    Guard.bGuardian = 1;
    Guard.GuardianRange = 100.0f;
    Guard.GuardianLocation = {640, 480};
    Scene.Objects.push_back(SeekerEnemy({400, 400}, 1, Guard));
    Scene.Players.push_back(TestPlayerAtWorld(Plus(ScreenToWorld({400, 400}), {0, 150}), 0));
    // The player 150 units ahead is not taken; instead the first update starts a route search
    // toward the guardian location, whose world point is the first entry in Visited.
    Scene.Step();
    EXPECT_EQ(Scene.Mobile().Seeker->bHasTarget, 0);
    EXPECT_EQ(Scene.SeekerFollower().bSearching, 1);
    EXPECT_EQ(Scene.Mobile().AiFlags & 2u, 0u);
    ASSERT_FALSE(Scene.SeekerFollower().Route.Visited.empty());
    EXPECT_EQ(Scene.SeekerFollower().Route.Visited[0], ScreenToWorld({640, 480}));
    // A second update turns the search into a leg that ends at that location.
    Scene.Step();
    EXPECT_EQ(Scene.SeekerFollower().bFollowing, 1);
    EXPECT_EQ(Scene.SeekerFollower().LegEnd, ScreenToWorld({640, 480}));
}

TEST(Seeker, ChoosesTheNearestPlayerItMaySee)
{
    struct FCase
    {
        const char* Name;
        uint8_t bFirstInvisible;
        uint8_t bFirstDisabled;
        float FirstDistance;
        float SecondDistance;
        uint64_t Expected;
    };
    // Expected is the id of the chosen player: 10 for the first, placed along +y, or 11 for the
    // second, placed along +x. A tie keeps the first, and a nearer first player that is invisible
    // or disabled is passed over.
    const FCase Cases[] = {
        {"nearest wins", 0, 0, 100, 150, 10},
        {"strictly nearer later one", 0, 0, 150, 100, 11},
        {"equal distance keeps the first", 0, 0, 120, 120, 10},
        {"invisible never", 1, 0, 50, 150, 11},
        {"disabled never", 0, 1, 50, 150, 11},
    };
    for (const FCase& Case : Cases)
    {
        FEnemyScene Scene;
        const FVector2 Here{1000, 200};
        // A sector of 12 lets the seeker see the second player, off to its side, as well.
        Scene.Objects.push_back(SeekerEnemy(WorldToScreen(Here), 1, SeekerPart(300, 12, 500, 40)));
        // Motion is rebuilt from Here itself rather than from the screen point the seeker was made
        // at.
        Scene.Objects[0].Motion = StateAtWorld(Here);
        Scene.Players.push_back(TestPlayerAtWorld(Plus(Here, {0, Case.FirstDistance}), 10));
        Scene.Players.push_back(TestPlayerAtWorld(Plus(Here, {Case.SecondDistance, 0}), 11));
        Scene.Players[0].Motion.bInvisible = Case.bFirstInvisible;
        Scene.Players[0].Motion.bDisabled = Case.bFirstDisabled;
        Scene.Step();
        EXPECT_EQ(Scene.Mobile().Seeker->bHasTarget, 1) << Case.Name;
        EXPECT_EQ(Scene.Mobile().Seeker->TargetId, Case.Expected) << Case.Name;
    }
}

TEST(Seeker, SeesOnlyInsideItsVisionSector)
{
    FEnemyScene Scene;
    const FVector2 Here = ScreenToWorld({400, 400});
    // Facing direction 0 (+y on the ground plane) with two steps either way.
    Scene.Objects.push_back(SeekerEnemy({400, 400}, 1, SeekerPart(300, 2, 500, 40)));
    // Straight along +x is direction 6, outside a two-step sector around 0, so nothing is seen.
    Scene.Players.push_back(TestPlayerAtWorld(Plus(Here, {150, 0}), 0));
    Scene.Step();
    EXPECT_EQ(Scene.Mobile().Seeker->bHasTarget, 0);
    Scene.Players[0].Motion = StateAtWorld(Plus(Here, {40, 150}));
    // Zeroing the scan countdown makes the next Step scan at once.
    Scene.SeekerFollower().Countdown = 0;
    Scene.Step();
    EXPECT_EQ(Scene.Mobile().Seeker->bHasTarget, 1);
    // TargetPoint holds the player's screen Position, not its world position.
    EXPECT_EQ(Scene.Mobile().Seeker->TargetPoint, Scene.Players[0].Motion.Position);
}

namespace
{
// Open floor with a block of obstacles in the middle: the straight way from
// the left to the right side is blocked, and the first search pass cannot
// finish.
struct FBlockScene : FEnemyScene
{
    FBlockScene()
    {
        // The grid is 14 columns by 20 rows of ground, with a 2 × 2 obstacle block at columns 6–7,
        // rows 8–9.
        FTerrainGridBuilder Grid(14, 20);
        for (uint32_t Column = 0; Column < 14; ++Column)
        {
            for (uint32_t Row = 0; Row < 20; ++Row)
            {
                Grid.Place(Column, Row, TerrainLayerGround, ETerrainKind::Ground);
                if (Column >= 6 && Column <= 7 && Row >= 8 && Row <= 9)
                {
                    Grid.Place(Column, Row, TerrainLayerWall, ETerrainKind::Obstacle);
                }
            }
        }
        // Only the collision and the level size come from the built grid; the rest of Level,
        // including its placed objects, stays as EnemyLevel(8) made it.
        const FLevel Built = Grid.Build();
        Collision = BuildCollision(Built);
        Level.Width = Built.Width;
        Level.Height = Built.Height;
    }
};

// With 64 × 32 pixel cells, as the random mover test below reads them, (420,120) lies in column 6
// row 3 and (412,424) in column 6 row 13, on either side of the block.
constexpr FVector2 AboveBlock{420, 120};
constexpr FVector2 BelowBlock{412, 424};
} // namespace

TEST(Seeker, UnfinishedSearchIsDroppedButATrackerSearchesOn)
{
    {
        FBlockScene Probe;
        const std::vector<FObstacleBox> Boxes = BuildRouteObstacles(Probe.Collision);
        FRouteSearch Search;
        ASSERT_TRUE(Search.Begin(ScreenToWorld(AboveBlock), ScreenToWorld(BelowBlock)));
        // Outside any enemy, one FindRoute pass between the two points is still running when it
        // returns, which is the premise the loop below relies on.
        ASSERT_EQ(Search.FindRoute(Boxes, 20.0f, 1000.0f, 0), RouteSearchRunning);
    }
    for (const bool bTracker : {false, true})
    {
        FBlockScene Scene;
        Scene.Objects.push_back(SeekerEnemy(AboveBlock, 1, SeekerPart(1000, 12, 500, 40), bTracker));
        Scene.Players.push_back(TestPlayerAtWorld(ScreenToWorld(BelowBlock), 0));
        Scene.Step();
        ASSERT_EQ(Scene.SeekerFollower().bSearching, 1);
        // The second update decides: an ordinary seeker drops the unfinished search, while a
        // tracker keeps it.
        Scene.Step();
        EXPECT_EQ(Scene.SeekerFollower().bSearching, bTracker ? 1 : 0) << bTracker;
        // The tracker's countdown was rearmed to 500 and has run one tick; the dropped search
        // leaves the other seeker's countdown at 1000.
        EXPECT_EQ(Scene.SeekerFollower().Countdown, bTracker ? 500 - Tick : 1000) << bTracker;
        EXPECT_EQ(Scene.Mobile().AiFlags & 3u, 0u);
        EXPECT_EQ(Scene.Mobile().Activity, bTracker ? 2u : 1u);
        if (!bTracker)
        {
            // The next scan starts the search over only after its delay.
            int Ticks = 0;
            while (!Scene.SeekerFollower().bSearching && Ticks < 200)
            {
                Scene.Step();
                ++Ticks;
            }
            // 1000 ms in 14 ms steps rounds up to 72 steps, (1000 + 13) / 14, and the restarted
            // search shows one step later, 73 in all.
            EXPECT_EQ(Ticks, (1000 + Tick - 1) / Tick + 1);
            continue;
        }
        for (int Pass = 0; Pass < 20 && Scene.SeekerFollower().bSearching; ++Pass)
        {
            Scene.Step();
        }
        EXPECT_EQ(Scene.SeekerFollower().bSearching, 0);
        EXPECT_EQ(Scene.SeekerFollower().bFollowing, 1);
        // The finished route has more than two points, so it bends round the block rather than
        // going straight.
        EXPECT_GT(Scene.SeekerFollower().Path->Points.size(), 2u);
    }
}

TEST(Seeker, TrackerGoesAroundTheBlock)
{
    FBlockScene Scene;
    // The last argument makes this seeker a tracker, which keeps an unfinished search going.
    Scene.Objects.push_back(SeekerEnemy(AboveBlock, 1, SeekerPart(1000, 12, 300, 80), true));
    Scene.Players.push_back(TestPlayerAtWorld(ScreenToWorld(BelowBlock), 0));
    const FVector2 To = Scene.Players[0].Motion.WorldPosition;
    float Nearest = 1e9f;
    for (int Index = 0; Index < 1500; ++Index)
    {
        Scene.Step();
        const FVector2 At = Scene.Objects[0].Motion.WorldPosition;
        // Squared distances are compared, so the bound of 120 below is squared too.
        Nearest = std::min(Nearest, (To.X - At.X) * (To.X - At.X) + (To.Y - At.Y) * (To.Y - At.Y));
    }
    EXPECT_LT(Nearest, 120.0f * 120.0f);
}

TEST(Seeker, SpiderTakesOnlyStraightAxisRoutes)
{
    struct FCase
    {
        FVector2 Offset;
        bool bTaken;
    };
    // Offsets along one ground axis are taken; the two diagonal offsets are not.
    const FCase Cases[] = {{{0, 200}, true}, {{-200, 0}, true}, {{120, 200}, false}, {{200, 200}, false}};
    for (const FCase& Case : Cases)
    {
        FEnemyScene Scene;
        FObject Spider = SeekerEnemy({400, 400}, 1, SeekerPart(400, 12, 500, 40));
        Spider.Mobile->bSpider = 1;
        Scene.Objects.push_back(std::move(Spider));
        Scene.Players.push_back(TestPlayerAtWorld(Plus(ScreenToWorld({400, 400}), Case.Offset), 0));
        // The first update searches; the second, as in the guardian test, turns a found route into
        // following.
        Scene.Step(2);
        EXPECT_EQ(Scene.SeekerFollower().bFollowing, Case.bTaken ? 1 : 0) << Case.Offset.X << ", " << Case.Offset.Y;
        EXPECT_EQ(Scene.Mobile().AiFlags & 1u, Case.bTaken ? 1u : 0u);
        // Either way no search is left running, so a refused route ends rather than waits.
        EXPECT_EQ(Scene.SeekerFollower().bSearching, 0);
    }
}

TEST(Seeker, ClosesInFiresAndStopsNearTheTarget)
{
    FEnemyScene Scene;
    FSeekerPart Seeker = SeekerPart(600, 12, 300, 150);
    Seeker.WeaponClass = 0;
    // The ammo starts at 50, so any shot shows as a Count below 50.
    Seeker.Ammo = FAmmoEntry{"bullet", 50.0f, 50.0f};
    Scene.Objects.push_back(SeekerEnemy({400, 400}, 1, Seeker));
    const FVector2 Start = ScreenToWorld({400, 400});
    Scene.Players.push_back(TestPlayerAtWorld(Plus(Start, {0, 450}), 0));
    float Nearest = 1e9f;
    for (int Index = 0; Index < 400; ++Index)
    {
        Scene.Step();
        const FVector2 To = Scene.Players[0].Motion.WorldPosition;
        const FVector2 At = Scene.Objects[0].Motion.WorldPosition;
        Nearest = std::min(Nearest, (To.X - At.X) * (To.X - At.X) + (To.Y - At.Y) * (To.Y - At.Y));
    }
    // Within 400 steps the seeker closes from 450 to under 200 units of the player.
    EXPECT_LT(Nearest, 200.0f * 200.0f);
    EXPECT_FALSE(Scene.World.Ammo.empty());
    EXPECT_LT(Scene.Mobile().Seeker->Ammo.Count, 50.0f);
    EXPECT_EQ(Scene.Mobile().Seeker->bFireStarted, 1);
    // Firing leaves the shot in World.Ammo and marks the player as targeted.
    EXPECT_TRUE(Scene.Players[0].State.Weapons.bTargeted);
}

TEST(Seeker, WithoutAWorldItChasesButNeverFires)
{
    FEnemyScene Scene;
    FSeekerPart Seeker = SeekerPart(600, 12, 300, 150);
    Seeker.WeaponClass = 0;
    Seeker.Ammo = FAmmoEntry{"bullet", 50.0f, 50.0f};
    Scene.Objects.push_back(SeekerEnemy({400, 400}, 1, Seeker));
    Scene.Players.push_back(TestPlayerAtWorld(Plus(ScreenToWorld({400, 400}), {0, 400}), 0));
    const FVector2 Start = Scene.Objects[0].Motion.Position;
    std::vector<FPlayerView> Views = ViewsOf(Scene.Players);
    for (int Index = 0; Index < 200; ++Index)
    {
        // With a null world the seeker still moves, but its ammo Count stays at 50.
        UpdateMobileEnemies(nullptr, Scene.Objects, Tick, Scene.Collision, Scene.Level, Views);
    }
    EXPECT_NE(Scene.Objects[0].Motion.Position, Start);
    EXPECT_EQ(Scene.Mobile().Seeker->Ammo.Count, 50.0f);
}

TEST(Seeker, RemovedAndBaseOnlyObjectsRest)
{
    // Flag 0 marks the placed object removed and flag 1 marks it base only; either way, three
    // updates leave Activity at 0 and start no search.
    for (const int Flag : {0, 1})
    {
        FEnemyScene Scene;
        Scene.Objects.push_back(SeekerEnemy({400, 400}, 1, SeekerPart(300, 12, 500, 40)));
        Scene.Players.push_back(TestPlayerAtWorld(Plus(ScreenToWorld({400, 400}), {0, 100}), 0));
        (Flag == 0 ? Scene.Level.PlacedObjects[1].bRemoved : Scene.Level.PlacedObjects[1].bOnlyBase) = true;
        Scene.Step(3);
        EXPECT_EQ(Scene.Mobile().Activity, 0u);
        EXPECT_EQ(Scene.SeekerFollower().bSearching, 0);
    }
}

namespace
{
// The patrol points a patroller heads for, in order, each listed once per
// visit.
std::vector<int32_t> PatrolVisits(bool bClosed, std::vector<std::pair<int32_t, int32_t>> Points, int Ticks)
{
    FEnemyScene Scene;
    // PathIndex 0 below selects this first entry of PatrolPaths.
    Scene.Level.PatrolPaths.push_back({7, {}});
    for (const auto& [X, Y] : Points)
    {
        Scene.Level.PatrolPaths[0].Points.push_back({X, Y});
    }
    FObject Walker = MobileEnemy({380, 310}, 1);
    Walker.Mobile->Behaviour = BehaviourPatrol;
    FPatrolState& Patrol = Walker.Mobile->Patrol.emplace();
    Patrol.PathIndex = 0;
    Patrol.bClosed = bClosed;
    Patrol.Follower.ScanDelay = 200;
    Patrol.Follower.ArriveDistance = 64;
    Scene.Objects.push_back(std::move(Walker));
    std::vector<int32_t> Visits;
    for (int Index = 0; Index < Ticks; ++Index)
    {
        Scene.Step();
        const int32_t Point = Scene.Mobile().Patrol->PointIndex;
        // Until the first visit, only a non-negative index is recorded, so a negative starting
        // index is skipped; after that only changes are recorded, so each visit appears once.
        if (Visits.empty() ? Point >= 0 : Visits.back() != Point)
        {
            Visits.push_back(Point);
        }
    }
    // Every patroller run through this helper ends with Activity 12.
    EXPECT_EQ(Scene.Mobile().Activity, 12u);
    return Visits;
}

const std::vector<std::pair<int32_t, int32_t>> ThreePoints = {{400, 300}, {700, 300}, {700, 600}};
} // namespace

TEST(Patroller, OpenPathGoesBackAndForth)
{
    const std::vector<int32_t> Visits = PatrolVisits(false, ThreePoints, 3000);
    ASSERT_GE(Visits.size(), 6u);
    // An open path runs back and forth: 0, 1, 2, then back through 1 to 0 and out again.
    EXPECT_EQ(std::vector<int32_t>(Visits.begin(), Visits.begin() + 6), (std::vector<int32_t>{0, 1, 2, 1, 0, 1}));
}

TEST(Patroller, ClosedPathGoesRound)
{
    const std::vector<int32_t> Visits = PatrolVisits(true, ThreePoints, 3000);
    ASSERT_GE(Visits.size(), 5u);
    // A closed path goes from the last point straight back to 0.
    EXPECT_EQ(std::vector<int32_t>(Visits.begin(), Visits.begin() + 5), (std::vector<int32_t>{0, 1, 2, 0, 1}));
}

TEST(Patroller, StartsAtTheNearestPointHigherIndexOnATie)
{
    // Both points are 100 pixels away from (380, 310) along the grid lines.
    const std::vector<int32_t> Visits = PatrolVisits(false, {{280, 310}, {380, 410}, {900, 900}}, 1);
    // Along the grid lines, |280 − 380| = 100 and |410 − 310| = 100 tie, and the higher index, 1,
    // wins; one tick is enough to choose.
    EXPECT_EQ(Visits, (std::vector<int32_t>{1}));
}

TEST(Patroller, OnePointOpenPathKeepsItsIndexOnThePath)
{
    const std::vector<int32_t> Visits = PatrolVisits(false, {{600, 300}}, 1500);
    // With a single point the index stays 0 over all 1500 ticks.
    EXPECT_EQ(Visits, (std::vector<int32_t>{0}));
}

TEST(Patroller, WithoutAPathItRests)
{
    FEnemyScene Scene;
    FObject Walker = MobileEnemy({400, 300}, 1);
    Walker.Mobile->AiFlags = 3;
    // PathIndex 5 points past the empty PatrolPaths list.
    Walker.Mobile->Patrol.emplace().PathIndex = 5;
    Scene.Objects.push_back(std::move(Walker));
    Scene.Step();
    // The update clears both preset AiFlags bits and starts no search.
    EXPECT_EQ(Scene.Mobile().AiFlags & 3u, 0u);
    EXPECT_EQ(Scene.Mobile().Patrol->Follower.bSearching, 0);
}

namespace
{
struct FWandererScene : FEnemyScene
{
    explicit FWandererScene(bool bFloor)
    {
        FTerrainGridBuilder Grid(12, 16);
        // Without floor the 12 × 16 grid stays empty, so no cell is open.
        if (bFloor)
        {
            for (uint32_t Column = 0; Column < 12; ++Column)
            {
                for (uint32_t Row = 0; Row < 16; ++Row)
                {
                    Grid.Place(Column, Row, TerrainLayerGround, ETerrainKind::Ground);
                }
            }
        }
        FLevel Built = Grid.Build();
        Collision = BuildCollision(Built);
        Level.Width = Built.Width;
        Level.Height = Built.Height;
        // The rover stands at screen (320,256), cell (5,8) with 64 × 32 pixel cells.
        FObject Rover = MobileEnemy({320, 256}, 1);
        Rover.Mobile->Behaviour = BehaviourRandom;
        FRandomMoveState& Move = Rover.Mobile->Random.emplace();
        Move.Range = 200.0f;
        Move.Follower.ScanDelay = 100;
        Objects.push_back(std::move(Rover));
    }
};
} // namespace

TEST(RandomMover, GivesUpAfterTenDrawsWithoutOpenFloor)
{
    FWandererScene Scene(false);
    // AiFlags bit 1 is preset so that its clearing can be seen.
    Scene.Mobile().AiFlags = 2;
    Scene.Step();
    // A fresh FRandom advanced twenty times, two calls for each of ten tries, must match the
    // world's generator exactly.
    FRandom Expected;
    for (int Draw = 0; Draw < 20; ++Draw)
    {
        Expected.Next();
    }
    EXPECT_EQ(Scene.World.Random.Counter, Expected.Counter);
    EXPECT_EQ(Scene.World.Random.State, Expected.State);
    // Having found no open floor, the rover gives up: bit 1 is cleared, no search runs, and
    // Activity is 4.
    EXPECT_EQ(Scene.Mobile().AiFlags & 2u, 0u);
    EXPECT_EQ(Scene.Mobile().Random->Follower.bSearching, 0);
    EXPECT_EQ(Scene.Mobile().Activity, 4u);
    // Again each time its delay runs out.
    Scene.Step(100 / Tick + 2);
    // The 9 steps (100 / 14 = 7, plus 2) let the delay run out once more, and the generator must
    // have moved exactly twenty further calls: one more round of ten tries, not two.
    for (int Draw = 0; Draw < 20; ++Draw)
    {
        Expected.Next();
    }
    EXPECT_EQ(Scene.World.Random.Counter, Expected.Counter);
}

TEST(RandomMover, PicksTheCentreOfAnOpenCellInItsWindow)
{
    FWandererScene Scene(true);
    Scene.Step();
    const FRandomMoveState& Move = *Scene.Mobile().Random;
    ASSERT_EQ(Move.Follower.bSearching, 1);
    // Cells are 64 by 32 pixels, so integer division gives the target's column and row.
    const int Column = static_cast<int>(Move.TargetPoint.X) / 64;
    const int Row = static_cast<int>(Move.TargetPoint.Y) / 32;
    // The target is the cell centre; for example, column 5 row 8 gives (352, 272).
    EXPECT_EQ(Move.TargetPoint.X, 64.0f * Column + 32.0f);
    EXPECT_EQ(Move.TargetPoint.Y, 32.0f * Row + 16.0f);
    // Cell (5, 8), reach 3 columns and 6 rows.
    EXPECT_LE(std::abs(Column - 5), 3);
    EXPECT_LE(std::abs(Row - 8), 6);
    // Every marker within two cells of the chosen one, clipped to the grid, must read 255; Markers
    // are stored column by column, with Rows entries per column.
    for (int C = std::max(0, Column - 2); C <= std::min(11, Column + 2); ++C)
    {
        for (int R = std::max(0, Row - 2); R <= std::min(15, Row + 2); ++R)
        {
            EXPECT_EQ(Scene.Collision.Markers[C * Scene.Collision.Rows + R], 255);
        }
    }
}

TEST(RandomMover, WandersAndRestsWithoutAWorld)
{
    FWandererScene Scene(true);
    const FVector2 Start = Scene.Objects[0].Motion.Position;
    std::vector<FPlayerView> None;
    // Fifty updates with a null world and no players leave the rover where it started.
    for (int Index = 0; Index < 50; ++Index)
    {
        UpdateMobileEnemies(nullptr, Scene.Objects, Tick, Scene.Collision, Scene.Level, None);
    }
    EXPECT_EQ(Scene.Objects[0].Motion.Position, Start);
    // With the world supplied, 600 steps are enough for it to move.
    Scene.Step(600);
    EXPECT_NE(Scene.Objects[0].Motion.Position, Start);
}
