/*
 * Tests projectile flight and explosion handling through ExplosionDamageAt, ApplyExplosion and
 * MoveAmmo. BlastAt and ObjectAt build explosions and bodies at screen points. FAmmoWorld gathers
 * a world, an open level, empty terrain collision, objects and player views, and steps one shell
 * with MoveAmmo until the call reports that the shell has ended. The tests then read outcomes back
 * from player states, the object vector and the world's effect list. Those outcomes cover damage
 * falloff, shake and flash, shields, blast ownership, who a shot may hit, trails, the ways a
 * flight can end, and the energy each bounce costs.
 */
#include "Game/Combat/AmmoFlight.h"

#include "Core/Directions.h"
#include "Game/Fx/Fx.h"
#include "Game/Level/Level.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Services/ProcessGlobals.h"
#include "Sound/System/SoundSystemGlobals.h"
#include "Support/LevelBuilder.h"
#include "Support/World/WorldFixtures.h"

#include <gtest/gtest.h>

namespace
{
// Besides the world point, the explosion carries a tile column (X >> 6, so 64-pixel columns) and a
// tile row (Y >> 5, so 32-pixel rows); for example (640, 320) gives column 10, row 10.
FExplosion BlastAt(FVector2 Screen, float Damage, float Zone)
{
    return FExplosion{ScreenToWorld(Screen), static_cast<uint32_t>(Screen.X) >> 6, static_cast<uint32_t>(Screen.Y) >> 5,
                      Damage, Zone};
}

using Fixture::GroundAhead;

// PrevPosition equals Position, so the body starts with no recorded movement; PlacedIndex is what
// an ammo Owner is matched against, as in the object-shooter test.
FObject ObjectAt(FVector2 Screen, uint64_t PlacedIndex, float Energy = 100.0f)
{
    FObject Object;
    Object.PlacedIndex = PlacedIndex;
    Object.Motion.Position = Screen;
    Object.Motion.PrevPosition = Screen;
    Object.Motion.WorldPosition = ScreenToWorld(Screen);
    Object.Energy = Energy;
    Object.Props.Radius = 20.0f;
    Object.Props.Weight = 10.0f;
    return Object;
}

// Projectiles over an open level without terrain.
struct FAmmoWorld
{
    FWorld World;
    FLevel Level = Fixture::WorldLevel(2048, 2048);
    FTerrainCollision Terrain;
    std::vector<FObject> Objects;
    std::vector<FPlayerView> Players;

    // The single ammo class sits at index 0 and names "hit" as its HitFx; the three effect classes
    // let tests tell which effect spawned by reading its ClassIndex back to a name.
    FAmmoWorld()
    {
        FAmmoClass Bullet = Fixture::ShellClass("bullet");
        Bullet.HitFx = "hit";
        World.AmmoClasses.push_back(Bullet);
        for (const char* Name : {"hit", "bullet-ground-impact", "boom"})
        {
            World.FxClasses.push_back(Fixture::SyntheticFxClass(Name, 2, 5));
        }
    }

    FAmmoPassContext Context() { return FAmmoPassContext{14, World, Level, Players, Objects, Terrain, 1.0f}; }

    // The reference points into World.Ammo, so a later Launch may invalidate it through push_back;
    // take a fresh reference after each launch.
    FAmmo& Launch(FVector2 From, int32_t Direction, uint64_t Owner)
    {
        World.Ammo.push_back(Fixture::ShellLeaving(From, Direction, Owner));
        return World.Ammo.back();
    }

    // Steps the projectile until it ends; the number of steps taken.
    int Fly(FAmmo& Ammo, int Limit = 200)
    {
        // Returns the 1-based step on which MoveAmmo reported the end, or 0 when Limit steps pass
        // without one, which is why callers assert a result above 0.
        auto Pass = Context();
        for (int Step = 1; Step <= Limit; ++Step)
        {
            if (MoveAmmo(Pass, Ammo))
            {
                return Step;
            }
        }
        return 0;
    }
};
} // namespace

// The blast deals 200 at its centre and 200 × (1 − 50/100) = 100 at a ground distance of 50; at a
// distance of 100, the edge of the zone, no value is returned.
TEST(AmmoFlight, DamageFallsOffLinearlyInsideTheZone)
{
    const FExplosion Blast = BlastAt({640.0f, 320.0f}, 200.0f, 100.0f);
    EXPECT_EQ(ExplosionDamageAt(Blast, {640.0f, 320.0f}, ScreenToWorld({640.0f, 320.0f})), 200.0f);
    // Ground distance 50 to the west: half the damage, reached across tiles.
    const FVector2 West = {Blast.Point.X - 50.0f, Blast.Point.Y};
    const auto Half = ExplosionDamageAt(Blast, WorldToScreen(West), West);
    ASSERT_TRUE(Half);
    EXPECT_FLOAT_EQ(*Half, 100.0f);
    const FVector2 Far = {Blast.Point.X + 100.0f, Blast.Point.Y};
    EXPECT_FALSE(ExplosionDamageAt(Blast, WorldToScreen(Far), Far));
    // A body many tiles away is rejected before any distance.
    EXPECT_FALSE(ExplosionDamageAt(Blast, {1600.0f, 320.0f}, Blast.Point));
}

TEST(AmmoFlight, HeavyBlastsShakeAndFlash)
{
    // Each row gives a blast damage, the lowest shake offset, the range passed to Draw and the
    // tint increase; in each row Count is 2 × |Base| + 1, and Base stops at −32 from 2400 up.
    const struct
    {
        float Damage;
        int32_t Base;
        int32_t Count;
        int32_t Tint;
    } Cases[] = {{150.0f, 0, 0, 0},      {250.0f, -10, 21, 0},   {300.0f, -11, 23, 30},
                 {1000.0f, -18, 37, 60}, {2400.0f, -32, 65, 60}, {9000.0f, -32, 65, 60}};
    for (const auto& Case : Cases)
    {
        // A fresh world per case starts both generators from their default state, so counters can
        // be compared against a fresh FRandom.
        FWorld World;
        Fixture::FTestPlayer Player({640.0f, 320.0f}, 1, 100000.0f);
        // Red starts at 80, so the +30 and +60 rows show the cap at 100 (80 + 30 = 110 becomes
        // 100); green starts at −100 and is not capped in the cases shown.
        Player.State.Surprise.Tint = {80, -100, 0};
        const FPlayerView View = Player.View();
        ApplyExplosion(World, BlastAt({640.0f, 320.0f}, Case.Damage, 64.0f), {}, {&View, 1}, nullptr, false);
        EXPECT_EQ(Player.State.Energy, 100000.0f - Case.Damage);
        EXPECT_TRUE(Player.State.bHurt);
        // Replays the draws the blast should make on ShakeRandom, X then Y; with damage 150
        // nothing is drawn and both counters stay equal to a fresh generator's.
        FRandom Expected;
        if (Case.Count != 0)
        {
            EXPECT_EQ(Player.State.ShakeOffset[0], Case.Base + Expected.Draw(Case.Count)) << Case.Damage;
            EXPECT_EQ(Player.State.ShakeOffset[1], Case.Base + Expected.Draw(Case.Count)) << Case.Damage;
        }
        EXPECT_EQ(World.ShakeRandom.Counter, Expected.Counter) << Case.Damage;
        // Shaking draws only from ShakeRandom, never from the world's main generator.
        EXPECT_EQ(World.Random.Counter, FRandom().Counter);
        EXPECT_EQ(Player.State.Surprise.Tint[0], std::min(80 + Case.Tint, 100)) << Case.Damage;
        EXPECT_EQ(Player.State.Surprise.Tint[1], -100 + Case.Tint) << Case.Damage;
    }
}

TEST(AmmoFlight, ShieldTakesTheBlastFirst)
{
    FWorld World;
    Fixture::FTestPlayer Player({640.0f, 320.0f}, 1, 100.0f);
    Player.State.Shield = 10.0f;
    Player.State.ShieldMin = -1.0f;
    const FPlayerView View = Player.View();
    // The outcome shows the shield stepping down to ShieldMin while energy loses 20 of the 30, so
    // its 10 points took the first part of the blast.
    ApplyExplosion(World, BlastAt({640.0f, 320.0f}, 30.0f, 64.0f), {}, {&View, 1}, nullptr, false);
    EXPECT_EQ(Player.State.Shield, -1.0f);
    EXPECT_EQ(Player.State.Energy, 80.0f);
}

TEST(AmmoFlight, AnOwnedBlastReachesOnlyItsOwner)
{
    FWorld World;
    Fixture::FTestPlayer Owner({640.0f, 320.0f}, 1);
    Fixture::FTestPlayer Other({640.0f, 320.0f}, 2);
    const std::vector<FPlayerView> Views = {Owner.View(), Other.View()};
    std::vector<FObject> Objects = {ObjectAt({640.0f, 320.0f}, 3), ObjectAt({640.0f, 320.0f}, 4)};
    Objects[1].bPlayerDirectFireOnly = 1;
    const FExplosion Blast = BlastAt({640.0f, 320.0f}, 30.0f, 64.0f);
    // With the owner's view passed, only that player loses energy, and object 4, marked for direct
    // player fire only, is left alone until the last argument is true.
    ApplyExplosion(World, Blast, Objects, Views, &Views[0], false);
    EXPECT_EQ(Owner.State.Energy, 70.0f);
    EXPECT_EQ(Other.State.Energy, 100.0f);
    EXPECT_EQ(Objects[0].Energy, 70.0f);
    EXPECT_EQ(Objects[1].Energy, 100.0f);
    ApplyExplosion(World, Blast, Objects, Views, &Views[0], true);
    EXPECT_EQ(Objects[1].Energy, 70.0f);
}

TEST(AmmoFlight, APlayersShotHitsObjectsButNeverPlayers)
{
    FAmmoWorld Flight;
    Fixture::FTestPlayer Shooter({300.0f, 300.0f}, 1);
    Fixture::FTestPlayer Friend(GroundAhead({300.0f, 320.0f}, 0, 60.0f), 2);
    Flight.Players = {Shooter.View(), Friend.View()};
    // The object is an enemy because it has a turret, and its 5 energy makes the hit fatal; the
    // friend stands on the shell's path between shooter and object.
    Flight.Objects.push_back(ObjectAt(GroundAhead({300.0f, 320.0f}, 0, 150.0f), 3, 5.0f));
    Flight.Objects.back().Turret.emplace();
    // The streak counts enemies that the blast killed, before the direct hit.
    Flight.World.AmmoClasses[0].Damage = 50.0f;
    Flight.World.AmmoClasses[0].DamageZone = 60.0f;
    // Owner 1 matches the shooter's player id, so the shell passes the friend unharmed and only
    // the object is hurt.
    FAmmo& Ammo = Flight.Launch({300.0f, 320.0f}, 0, 1);
    ASSERT_GT(Flight.Fly(Ammo), 0);
    EXPECT_EQ(Friend.State.Energy, 100.0f);
    EXPECT_LE(Flight.Objects[0].Energy, 0.0f);
    EXPECT_EQ(Shooter.State.Hits, 1);
    EXPECT_EQ(Shooter.State.Killed, 1);
    EXPECT_EQ(Shooter.State.Weapons.StreakCount, 1);
    // One kill sets the streak to 1 with a 500 timer, and exactly one "hit" effect is spawned.
    EXPECT_EQ(Shooter.State.Weapons.StreakTimer, 500);
    ASSERT_EQ(Flight.World.Fx.size(), 1u);
    EXPECT_EQ(Flight.World.FxClasses[Flight.World.Fx[0].ClassIndex].Name, "hit");
}

// A remote player's kill and hurt voices go to its own capture list, also
// on a host that plays no sound.
TEST(AmmoFlight, ARemotePlayersVoicesAreCapturedWithoutASoundSystem)
{
    struct FTimeGuard
    {
        // Resets the global clock when the test leaves scope, also on an early return from a
        // failed ASSERT, so later tests do not start at time 2.
        ~FTimeGuard() { gWorldTimeMs = 0; }
    } TimeGuard;
    gWorldTimeMs = 2;
    std::vector<FVoiceEvent> ShooterVoices;
    FAmmoWorld Flight;
    Fixture::FTestPlayer Shooter({300.0f, 300.0f}, 1);
    Flight.Players = {Shooter.View()};
    // The voice list belongs to the test; the expected ids, delays, durations and grace values are
    // read straight from that list.
    Flight.Players[0].VoiceCapture = &ShooterVoices;
    Flight.Objects.push_back(ObjectAt(GroundAhead({300.0f, 320.0f}, 0, 150.0f), 3, 5.0f));
    FAmmo& Ammo = Flight.Launch({300.0f, 320.0f}, 0, 1);
    ASSERT_GT(Flight.Fly(Ammo), 0);
    EXPECT_EQ(Shooter.State.Killed, 1);
    ASSERT_EQ(ShooterVoices.size(), 1u);
    EXPECT_EQ(ShooterVoices[0].Id, 45);
    EXPECT_EQ(ShooterVoices[0].Delay, 1000);
    EXPECT_EQ(ShooterVoices[0].Duration, 1500u);
    EXPECT_EQ(ShooterVoices[0].Grace, 0u);

    std::vector<FVoiceEvent> VictimVoices;
    FWorld World;
    Fixture::FTestPlayer Victim({640.0f, 320.0f}, 2, 1000.0f);
    FPlayerView View = Victim.View();
    View.VoiceCapture = &VictimVoices;
    // 300 damage against 1000 energy hurts the victim without killing it, so the one captured
    // voice is the hurt voice.
    ApplyExplosion(World, BlastAt({640.0f, 320.0f}, 300.0f, 64.0f), {}, {&View, 1}, nullptr, false);
    ASSERT_EQ(VictimVoices.size(), 1u);
    EXPECT_EQ(VictimVoices[0].Id, 38);
    EXPECT_EQ(VictimVoices[0].Delay, 500);
    EXPECT_EQ(VictimVoices[0].Duration, 2000u);
    EXPECT_EQ(VictimVoices[0].Grace, 5000u);
}

TEST(AmmoFlight, AnObjectsShotSkipsItsShooterAndHitsPlayers)
{
    FAmmoWorld Flight;
    Fixture::FTestPlayer Target(GroundAhead({300.0f, 320.0f}, 0, 150.0f), 1);
    Flight.Players = {Target.View()};
    Flight.Objects.push_back(ObjectAt({300.0f, 320.0f}, 7));
    // Owner 7 is the PlacedIndex of the object at the launch point, so the shell ignores its
    // shooter and strikes the player ahead for 10 energy.
    FAmmo& Ammo = Flight.Launch({300.0f, 320.0f}, 0, 7);
    ASSERT_GT(Flight.Fly(Ammo), 0);
    EXPECT_EQ(Flight.Objects[0].Energy, 100.0f);
    EXPECT_EQ(Target.State.Energy, 90.0f);
    EXPECT_NE(Target.State.Push.X + Target.State.Push.Y, 0.0f);
}

TEST(AmmoFlight, AWeightlessTargetTakesTheDamageButNoPush)
{
    // The object case adds only the object to the pass; Target is still built but never reaches
    // the flight.
    for (const bool bPlayer : {false, true})
    {
        FAmmoWorld Flight;
        Fixture::FTestPlayer Target(GroundAhead({300.0f, 320.0f}, 0, 150.0f), 1);
        Target.State.Weight = 0.0f;
        if (bPlayer)
        {
            Flight.Players = {Target.View()};
        }
        else
        {
            Flight.Objects.push_back(ObjectAt(GroundAhead({300.0f, 320.0f}, 0, 150.0f), 3));
            Flight.Objects.back().Props.Weight = 0.0f;
        }
        // Owner 99 matches nobody, so the target is hit in both cases; zero weight leaves Push or
        // Inertia exactly zero, while the damage still applies.
        FAmmo& Ammo = Flight.Launch({300.0f, 320.0f}, 0, 99);
        ASSERT_GT(Flight.Fly(Ammo), 0) << bPlayer;
        if (bPlayer)
        {
            EXPECT_EQ(Target.State.Energy, 90.0f);
            EXPECT_EQ(Target.State.Push, (FVector2{0.0f, 0.0f}));
        }
        else
        {
            EXPECT_EQ(Flight.Objects[0].Energy, 90.0f);
            EXPECT_EQ(Flight.Objects[0].Motion.Inertia, (FVector2{0.0f, 0.0f}));
        }
    }
}

// The two shells of a double gun start as copies of one projectile; each
// lays its own trail.
TEST(AmmoFlight, ShellsFiredTogetherLayTheirOwnTrails)
{
    FAmmoWorld Flight;
    FAmmoClass& Class = Flight.World.AmmoClasses[0];
    Class.Creates = {FCreateSpec{"smoke", 0.0f, 0.0f, 0, 28, false, false, 0.0f}};
    FAmmo Shell = Fixture::ShellLeaving({300.0f, 320.0f}, 0, 99);
    // The timers are built before the shell is copied, so both copies start with equal timers.
    Shell.CreateTimers = MakeCreateTimers(Class.Creates);
    Flight.World.Ammo = {Shell, Shell};
    Flight.World.Ammo[1].Motion.Position.X = 340.0f;
    Flight.World.Ammo[1].Motion.WorldPosition = ScreenToWorld({340.0f, 320.0f});
    auto Pass = Flight.Context();
    // The outer loop is steps and the inner loop is shells, so the first two puffs come from shell
    // 0 and shell 1 in the first step; their different X shows that each used its own position.
    for (int Step = 0; Step < 2; ++Step)
    {
        for (FAmmo& Ammo : Flight.World.Ammo)
        {
            ASSERT_FALSE(MoveAmmo(Pass, Ammo));
        }
    }
    // Two steps of flight each: every shell lays its own puffs, and their
    // timers stand alike.
    ASSERT_EQ(Flight.World.Things.size(), 4u);
    EXPECT_NE(Flight.World.Things[0].X, Flight.World.Things[1].X);
    EXPECT_EQ(Flight.World.Ammo[0].CreateTimers[0].DueAge, Flight.World.Ammo[1].CreateTimers[0].DueAge);
}

TEST(AmmoFlight, FallingAndFusesEndInTheirOwnWay)
{
    FAmmoWorld Flight;
    FAmmo& Falling = Flight.Launch({300.0f, 320.0f}, 0, 99);
    // A slope of −1 from altitude 5 brings the shell down to the ground, where it ends with a
    // ground-impact effect at altitude 0.
    Falling.bSloped = true;
    Falling.Slope = -1.0f;
    Falling.LaunchAltitude = 5.0f;
    ASSERT_GT(Flight.Fly(Falling), 0);
    EXPECT_EQ(Falling.Altitude, 0);
    ASSERT_EQ(Flight.World.Fx.size(), 1u);
    EXPECT_EQ(Flight.World.FxClasses[Flight.World.Fx[0].ClassIndex].Name, "bullet-ground-impact");
    EXPECT_EQ(Flight.World.Fx[0].Altitude, 0.0f);

    FAmmo& Fused = Flight.Launch({300.0f, 320.0f}, 0, 99);
    Fused.DamageAfter = 30;
    // DamageAfter 30 ends this shell on its third step without adding an effect, so the list still
    // holds only the first one.
    EXPECT_EQ(Flight.Fly(Fused), 3);
    EXPECT_EQ(Flight.World.Fx.size(), 1u);
}

TEST(AmmoFlight, LeavingTheLevelEndsSilently)
{
    FAmmoWorld Flight;
    Flight.World.AmmoClasses[0].Explosions = {{"boom", 10.0f, 10.0f}};
    // Direction 12 from (4, 4) leaves the level; although the class lists an explosion, the end
    // spawns no effect.
    FAmmo& Ammo = Flight.Launch({4.0f, 4.0f}, 12, 99);
    EXPECT_GT(Flight.Fly(Ammo), 0);
    EXPECT_TRUE(Flight.World.Fx.empty());
}

TEST(AmmoFlight, ObjectOnlyProjectilesBounceOffWallsUntilSpent)
{
    Fixture::FLevelBuilder Builder;
    // A 12 × 12 grid with one wall square; its collision shape is the four-point shape averaged
    // below to find the square's middle.
    Builder.Grid(12, 12).Wall(6, 5);
    const FResourceArchive Archive = Builder.Open();
    auto Level = LoadLevel(Archive, Builder.LevelPath());
    ASSERT_TRUE(Level) << Level.error();
    auto Terrain = BuildTerrainCollision(*Level);
    ASSERT_TRUE(Terrain);
    // Aim at the middle of the obstacle's square.
    FVector2 Centre;
    for (const FTerrainShape& Shape : Terrain->Shapes)
    {
        if (Shape.PointCount == 4)
        {
            for (const FVector2 Point : Shape.Points)
            {
                Centre = {Centre.X + Point.X * 0.25f, Centre.Y + Point.Y * 0.25f};
            }
        }
    }
    const FVector2 Start = {100.0f, 100.0f};
    const FVector2 StartWorld = ScreenToWorld(Start);
    // The aim is found in world coordinates, because the terrain points are world points.
    const int32_t Aim = FindDirection({Centre.X - StartWorld.X, Centre.Y - StartWorld.Y});
    ASSERT_NE(Aim, NoDirection);

    FAmmoWorld Flight;
    Flight.Level = std::move(*Level);
    Flight.Terrain = std::move(*Terrain);
    FAmmoClass& Class = Flight.World.AmmoClasses[0];
    // The class hits objects only and is fully elastic, and weight 2.5 enters the bounce cost.
    Class.bObjectHitOnly = true;
    Class.Props.Elasticity = 1.0f;
    Class.Props.Weight = 2.5f;
    FAmmo& Ammo = Flight.Launch(Start, Aim, 99);
    Ammo.Energy = 1000.0f;
    auto Pass = Flight.Context();
    // The shell flies at its top speed, so the speed of the bouncing step is
    // that of the step before.
    float Speed = 0.0f;
    // Speed is recorded before each move, so when the loop stops on the first bounce it holds the
    // speed of the step before; the comment above explains why that equals the bouncing step's
    // speed.
    for (int Step = 0; Step < 60 && Ammo.BounceCount == 0; ++Step)
    {
        Speed = Ammo.Motion.InertiaSpeed;
        ASSERT_FALSE(MoveAmmo(Pass, Ammo)) << Step;
    }
    ASSERT_EQ(Ammo.BounceCount, 1);
    ASSERT_GT(Speed, 0.0f);
    // Each bounce costs speed × weight × 0.1 of the shell's energy.
    EXPECT_FLOAT_EQ(Ammo.Energy, 1000.0f - Speed * 2.5f * 0.1f);

    FAmmo& Spent = Flight.Launch(Start, Aim, 99);
    // With almost no energy, the shell ends at the wall instead of bouncing, so BounceCount stays
    // 0.
    Spent.Energy = 0.001f;
    EXPECT_GT(Flight.Fly(Spent, 60), 0);
    EXPECT_EQ(Spent.BounceCount, 0);
}
