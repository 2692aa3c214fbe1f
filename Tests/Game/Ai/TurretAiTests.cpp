/*
 * Tests UpdateTurrets through FTurretScene, which places one turret at world point (1000,1000)
 * facing a chosen direction and advances it 14 ms at a time, adding each step to World.Time.
 * Players are placed with Toward, at a world offset along a direction's vector. A scan picks a
 * target and starts a line test (bSearching). The next step settles bLineOfFire and AimDirection,
 * and the turret then turns one facing per update toward the aim, firing once it faces it.
 * ScanCountdown decides when the target is checked again, so several expectations are counted in
 * 14 ms steps against it.
 */
#include "Core/Directions.h"
#include "Game/Ai/TurretAi.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Support/World/EnemyFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Fixture;

namespace
{
constexpr int32_t Tick = 14;
constexpr FVector2 TurretWorld{1000, 1000};

// A world-plane offset of Length toward a direction.
FVector2 Toward(int Direction, float Length)
{
    const FVector2 Unit = RotatedDirectionVector(Direction, 0);
    return {TurretWorld.X + Unit.X * 10.0f * Length, TurretWorld.Y + Unit.Y * 10.0f * Length};
}

struct FTurretScene
{
    FLevel Level = EnemyLevel(8);
    FTerrainCollision Collision;
    FWorld World = ArmedWorld(500.0f, 100);
    std::vector<FObject> Objects;
    std::vector<FTestPlayer> Players;

    explicit FTurretScene(int32_t Direction = 0)
    {
        Objects.push_back(TurretAt(WorldToScreen(TurretWorld), 1, Direction));
        // Motion is rebuilt from the world point so the turret sits exactly at TurretWorld, facing
        // Direction.
        Objects[0].Motion = StateAtWorld(TurretWorld, Direction);
    }
    void Step(int Count = 1)
    {
        std::vector<FPlayerView> Views = ViewsOf(Players);
        for (int Index = 0; Index < Count; ++Index)
        {
            UpdateTurrets(World, Tick, Collision, Level, Objects, Views);
            World.Time += Tick;
        }
    }
    FTurret& Turret() { return *Objects[0].Turret; }
};
} // namespace

TEST(Turret, ChoosesOnlyPlayersInItsSectorAndRange)
{
    struct FCase
    {
        const char* Name;
        int32_t Sector;
        int PlayerDirection;
        float Distance;
        bool bChosen;
    };
    // A sector of 2 around facing 0 takes direction 2 but not 3; sector 12 reaches direction 12,
    // directly behind; 2100 is beyond the range.
    const FCase Cases[] = {
        {"ahead", 2, 0, 300, true},
        {"edge of the sector", 2, 2, 300, true},
        {"outside the sector", 2, 3, 300, false},
        {"behind, sector 12 covers all", 12, 12, 300, true},
        {"too far", 12, 0, 2100, false},
    };
    for (const FCase& Case : Cases)
    {
        FTurretScene Scene;
        Scene.Turret().VisionSector = Case.Sector;
        Scene.Players.push_back(TestPlayerAtWorld(Toward(Case.PlayerDirection, Case.Distance), 0));
        Scene.Step();
        EXPECT_EQ(Scene.Turret().bHasTarget, Case.bChosen ? 1 : 0) << Case.Name;
        EXPECT_EQ(Scene.Turret().bSearching, Case.bChosen ? 1 : 0) << Case.Name;
    }
}

// The range test uses the distance that orders the players: summed in double
// precision and rounded once, 90000 here, where single-precision squares sum
// to 90000.0078 and would put the player just out of range.
TEST(Turret, ChoosesAPlayerOnTheEdgeOfItsSensorRange)
{
    FTurretScene Scene;
    // The turret moves to the world origin, so the player's coordinates are its offset.
    Scene.Objects[0].Motion = StateAtWorld({0.0f, 0.0f});
    Scene.Turret().SensorRange = 300.0f;
    Scene.Players.push_back(TestPlayerAtWorld({133.86282348632812f, 268.47857666015625f}, 0));
    Scene.Step();
    EXPECT_EQ(Scene.Turret().bHasTarget, 1);
    EXPECT_EQ(Scene.Turret().bSearching, 1);
}

TEST(Turret, NeverChoosesAnInvisibleOrDisabledPlayer)
{
    for (const int Flag : {0, 1})
    {
        FTurretScene Scene;
        Scene.Players.push_back(TestPlayerAtWorld(Toward(0, 200), 0));
        Scene.Players.push_back(TestPlayerAtWorld(Toward(0, 400), 5));
        (Flag == 0 ? Scene.Players[0].Motion.bInvisible : Scene.Players[0].Motion.bDisabled) = 1;
        Scene.Step();
        // Player 0, nearer at 200, is passed over for player 5 at 400.
        EXPECT_EQ(Scene.Turret().TargetId, 5u);
        EXPECT_EQ(Scene.Turret().TargetPoint, Scene.Players[1].Motion.Position);
    }
}

TEST(Turret, EngagesOnlyAlongAnAxis)
{
    for (const int Direction : {0, 3, 6, 9, 18})
    {
        FTurretScene Scene;
        Scene.Players.push_back(TestPlayerAtWorld(Toward(Direction, 300), 0));
        Scene.Step(2);
        EXPECT_EQ(Scene.Turret().bSearching, 0);
        EXPECT_EQ(Scene.Turret().AimDirection, Direction);
        // AimDirection follows the player in every case, but only the multiples of 6 (0, 6 and 18)
        // set bLineOfFire.
        EXPECT_EQ(Scene.Turret().bLineOfFire, Direction % 6 == 0 ? 1 : 0) << Direction;
        // The scan and the line test each added the scan delay; the step of
        // the test neither engages nor scans, whatever it decided.
        EXPECT_EQ(Scene.Turret().ScanCountdown, 2 * Scene.Turret().ScanDelay) << Direction;
    }
}

TEST(Turret, TurnsOneStepAtATimeTheShorterWay)
{
    struct FCase
    {
        int32_t Aim;
        std::vector<int32_t> Facings;
    };
    // From facing 0, aim 20 is four steps down through 23 and aim 4 four steps up; aim 12 lies
    // twelve steps either way, and the turret goes up. Once it faces its aim, it holds.
    const FCase Cases[] = {
        {20, {23, 22, 21, 20, 20}},
        {12, {1, 2, 3}},
        {4, {1, 2, 3, 4, 4}},
    };
    for (const FCase& Case : Cases)
    {
        FTurretScene Scene;
        // A player on the turret itself has no direction, so the aim holds.
        Scene.Players.push_back(TestPlayerAtWorld(TurretWorld, 0));
        FTurret& Turret = Scene.Turret();
        Turret.bLineOfFire = 1;
        Turret.bHasTarget = 1;
        Turret.TargetPoint = Scene.Players[0].Motion.Position;
        // A countdown this long keeps the turret from rescanning during the case.
        Turret.ScanCountdown = 100000;
        Turret.AimDirection = Case.Aim;
        std::vector<int32_t> Facings;
        for (size_t Index = 0; Index < Case.Facings.size(); ++Index)
        {
            Scene.Step();
            Facings.push_back(Turret.Facing);
        }
        EXPECT_EQ(Facings, Case.Facings) << Case.Aim;
        // Facing the aim does not fire at a player standing on the turret, though the player is
        // still marked targeted.
        EXPECT_TRUE(Scene.World.Ammo.empty());
        EXPECT_TRUE(Scene.Players[0].State.Weapons.bTargeted);
    }
}

TEST(Turret, FiresOnlyOnceItFacesTheTarget)
{
    FTurretScene Scene;
    Scene.Players.push_back(TestPlayerAtWorld(Toward(6, 300), 0));
    // TurnTimeout 50 slows the turning, so several steps pass while it turns from 0 toward 6.
    Scene.Turret().TurnTimeout = 50;
    Scene.Step(2);
    ASSERT_EQ(Scene.Turret().bLineOfFire, 1);
    int Steps = 0;
    while (Scene.Turret().Facing != 6 && Steps < 100)
    {
        EXPECT_TRUE(Scene.World.Ammo.empty()) << Scene.Turret().Facing;
        EXPECT_EQ(Scene.Turret().bFireStarted, 0);
        Scene.Step();
        ++Steps;
    }
    ASSERT_EQ(Scene.Turret().Facing, 6);
    Scene.Step();
    // The shot comes on the step after the turret faces 6; its Owner is 1, the value given to
    // TurretAt, and Count falls to 999.
    ASSERT_EQ(Scene.World.Ammo.size(), 1u);
    EXPECT_EQ(Scene.World.Ammo[0].Owner, 1u);
    EXPECT_EQ(Scene.Turret().Ammo.Count, 999.0f);
    // The shot is heard once the level sounds the turret's weapon.
    EXPECT_EQ(Scene.Turret().bFireStarted, 1);
}

TEST(Turret, DoesNotTurnOrFireBeyondTheEngagementRadius)
{
    FTurretScene Scene;
    // With MinDistance 200, the player at 300 keeps the line of fire, yet over 40 steps the turret
    // neither turns from 0 nor fires.
    Scene.Turret().MinDistance = 200.0f;
    Scene.Players.push_back(TestPlayerAtWorld(Toward(6, 300), 0));
    Scene.Step(40);
    EXPECT_EQ(Scene.Turret().bLineOfFire, 1);
    EXPECT_EQ(Scene.Turret().Facing, 0);
    EXPECT_TRUE(Scene.World.Ammo.empty());
}

TEST(Turret, ATargetThatMovesDropsTheEngagementAtTheNextCheck)
{
    FTurretScene Scene;
    Scene.Players.push_back(TestPlayerAtWorld(Toward(0, 300), 0));
    Scene.Step(2);
    ASSERT_EQ(Scene.Turret().bLineOfFire, 1);
    // A shift of just 0.001 on the screen x is enough to drop the engagement at the next check.
    Scene.Players[0].Motion.Position.X += 0.001f;
    int Steps = 0;
    while (Scene.Turret().bLineOfFire && Steps < 20)
    {
        Scene.Step();
        ++Steps;
    }
    EXPECT_EQ(Scene.Turret().bLineOfFire, 0);
    // Not before the check: the scan and the line test each added 100 ms,
    // all 200 of which were left when the engagement began.
    EXPECT_EQ(Steps, 16);
    // The step whose check dropped the target scans at once and starts a new
    // line test toward where the target is now.
    EXPECT_EQ(Scene.Turret().bSearching, 1);
    EXPECT_EQ(Scene.Turret().bHasTarget, 1);
    EXPECT_EQ(Scene.Turret().TargetPoint, Scene.Players[0].Motion.Position);
    // 200 − 15 × 14 = −10 at the check; the scan adds its 100 ms.
    EXPECT_EQ(Scene.Turret().ScanCountdown, -10 + 100);
}

TEST(Turret, DropsADisabledTargetOnlyWhenOthersPlay)
{
    for (const bool bTwoPlayers : {false, true})
    {
        FTurretScene Scene;
        Scene.Players.push_back(TestPlayerAtWorld(Toward(0, 300), 0));
        if (bTwoPlayers)
        {
            // The second player stands far behind the turret, at direction 12 and distance 900.
            Scene.Players.push_back(TestPlayerAtWorld(Toward(12, 900), 1));
        }
        Scene.Step(2);
        ASSERT_EQ(Scene.Turret().bLineOfFire, 1);
        Scene.Players[0].Motion.bDisabled = 1;
        Scene.Step();
        // With one player the disabled target stays engaged; with two, the line of fire is
        // dropped.
        EXPECT_EQ(Scene.Turret().bLineOfFire, bTwoPlayers ? 0 : 1) << bTwoPlayers;
    }
}

TEST(Turret, IdleBaseAndNoPlayersDoNothing)
{
    FTurretScene Scene;
    Scene.Step(5);
    // With no players, five steps leave the scan countdown at 0.
    EXPECT_EQ(Scene.Turret().ScanCountdown, 0);
    Scene.Players.push_back(TestPlayerAtWorld(Toward(0, 300), 0));
    // Marking the turret's placed object as base only stops it from taking the player.
    Scene.Level.PlacedObjects[1].bOnlyBase = true;
    Scene.Step(5);
    EXPECT_EQ(Scene.Turret().bHasTarget, 0);
}

TEST(Turret, SlopeResetsWhileNotFiring)
{
    FTurretScene Scene;
    // Direction 3 is off the axes, so the turret gets no line of fire here.
    Scene.Players.push_back(TestPlayerAtWorld(Toward(3, 300), 0));
    Scene.World.WeaponClasses[0].InitialSlope = -0.5f;
    Scene.World.WeaponClasses[0].SlopeStep = 0.25f;
    Scene.Turret().Weapon.bFiring = true;
    Scene.Turret().Weapon.Slope = -0.25f;
    Scene.Step();
    EXPECT_FALSE(Scene.Turret().Weapon.bFiring);
    // The step clears bFiring and puts Slope back at the weapon class's InitialSlope; SlopeStep is
    // not added.
    EXPECT_EQ(Scene.Turret().Weapon.Slope, -0.5f);
}
