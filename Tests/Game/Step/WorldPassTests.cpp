/*
 * Tests UpdateAmmoFxAndDeaths, the pass that advances shots, effects, things and mines, applies
 * damage and removes dead objects, and its frame form UpdateAmmoFxDeathsFrame. FPassWorld keeps a
 * level whose placed objects pair one to one with the objects. A removal therefore shows both as a
 * shorter object list and as bRemoved on the placed entry. The later tests script a fight and a
 * long battle, and the battle is hashed over two runs to check that both end in identical state.
 */
#include "Game/Step/WorldPass.h"

#include "Core/Directions.h"
#include "Game/Combat/Weapons.h"
#include "Game/Fx/Fx.h"
#include "Game/Level/Level.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Messages/Messages.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/World.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Services/ProcessGlobals.h"
#include "Support/LevelBuilder.h"
#include "Support/World/WorldFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Every test object gets radius 20 and weight 10; the weight sets how far a hit pushes it.
FObject ObjectAt(FVector2 Screen, uint64_t PlacedIndex, float Energy)
{
    FObject Object;
    Object.PlacedIndex = PlacedIndex;
    Object.Motion.Position = Screen;
    Object.Motion.WorldPosition = ScreenToWorld(Screen);
    Object.Energy = Energy;
    Object.Props.Radius = 20.0f;
    Object.Props.Weight = 10.0f;
    return Object;
}

// An open level without terrain whose placed objects match the objects.
struct FPassWorld
{
    FWorld World;
    FLevel Level = Fixture::WorldLevel(2048, 2048);
    FTerrainCollision Terrain;
    std::vector<FObject> Objects;
    FMessageList Messages;

    // Each object's PlacedIndex points at the placed entry pushed just before it, so indices
    // follow the order of the Add calls.
    FObject& Add(FVector2 Screen, float Energy)
    {
        FPlacedObject Placed;
        Placed.ClassName = "crate";
        Placed.X = Screen.X;
        Placed.Y = Screen.Y;
        Level.PlacedObjects.push_back(Placed);
        Objects.push_back(ObjectAt(Screen, Level.PlacedObjects.size() - 1, Energy));
        return Objects.back();
    }

    // Defaults to the 14 ms step used throughout.
    void Step(std::span<const FPlayerView> Players, uint32_t Elapsed = 14)
    {
        UpdateAmmoFxAndDeaths(World, Elapsed, Terrain, Level, Objects, Players, Messages);
    }
};
} // namespace

TEST(WorldPass, AHitsExplosionKillsInTheSameStep)
{
    FPassWorld Pass;
    FAmmoClass Rocket;
    Rocket.Name = "rocket";
    Rocket.Props.Weight = 1.0f;
    Rocket.Props.Radius = 4.0f;
    // A 10 ms fuse is shorter than the 14 ms step, so the rocket goes off in the first step.
    Rocket.DamageAfter = 10;
    // One explosion, blast, with 100 damage and a 64 radius. It reaches the crate the rocket sits
    // on but not the one at 1500, 1500.
    Rocket.Explosions = {{"blast", 100.0f, 64.0f}};
    Pass.World.AmmoClasses.push_back(Rocket);
    Pass.World.FxClasses.push_back(Fixture::SyntheticFxClass("blast", 3, 10));
    Pass.Add({400.0f, 400.0f}, 50.0f);
    Pass.Add({1500.0f, 1500.0f}, 50.0f);
    FAmmo Ammo;
    Ammo.Motion.Position = {400.0f, 400.0f};
    Ammo.Motion.WorldPosition = ScreenToWorld({400.0f, 400.0f});
    Ammo.Altitude = 10;
    Ammo.DamageAfter = 10;
    // No object has this owner, so the blast passes over no target as the shooter's.
    Ammo.Owner = 999;
    Pass.World.Ammo.push_back(Ammo);
    Pass.Step({});
    EXPECT_TRUE(Pass.World.Ammo.empty());
    ASSERT_EQ(Pass.World.Fx.size(), 1u);
    // A delay of -1 marks the blast's damage as already dealt in this step.
    EXPECT_EQ(Pass.World.Fx[0].DamageDelay, -1);
    ASSERT_EQ(Pass.Objects.size(), 1u);
    // The survivor is the far crate, placed index 1.
    EXPECT_EQ(Pass.Objects[0].PlacedIndex, 1u);
    EXPECT_TRUE(Pass.Level.PlacedObjects[0].bRemoved);
}

TEST(WorldPass, MinesArmAfterTheirDelayWithAFixedPeriod)
{
    FPassWorld Pass;
    for (int Mine = 0; Mine < 2; ++Mine)
    {
        FObject& Object = Pass.Add({300.0f + 100.0f * Mine, 300.0f}, 10.0f);
        Object.bInactive = 1;
        Object.bInvisible = 1;
        Object.Mine.emplace();
        // Each mine starts hidden and inactive with 2000 ms left on its off timer.
        Object.Mine->OffTimeout = 2000;
        Object.Mine->RandomOnMin = 100;
        Object.Mine->RandomOnMax = 900;
    }
    // 1999 ms leaves one ms on the off timer.
    Pass.Step({}, 1999);
    EXPECT_TRUE(Pass.Objects[0].bInactive);
    Pass.Step({}, 1);
    FRandom Fresh;
    // Draw(801) is added to the minimum of 100, matching the span 900 - 100 + 1. Both mines get
    // the value that a fresh generator draws first.
    const int32_t Period = 100 + Fresh.Draw(801);
    for (const FObject& Object : Pass.Objects)
    {
        EXPECT_FALSE(Object.bInactive);
        EXPECT_FALSE(Object.bInvisible);
        // The visible period starts counting in the step that arms the mine.
        EXPECT_EQ(Object.Mine->OnTimeout, Period - 1);
    }
    // Arming leaves the world generator's counter where a fresh generator starts.
    EXPECT_EQ(Pass.World.Random.Counter, FRandom().Counter);
}

TEST(WorldPass, ABlinkingMineBurnsItsFuseWhileItShows)
{
    FPassWorld Pass;
    FObject& Object = Pass.Add({300.0f, 300.0f}, 10.0f);
    Object.Mine.emplace();
    Object.Mine->OnTimeout = 1000;
    Object.Mine->RandomOffMin = 200;
    Object.Mine->RandomOffMax = 400;
    Object.Mine->DamageAfter = 50;
    // 30 ms takes the visible timer from 1000 to 970 and the fuse from 50 to 20.
    Pass.Step({}, 30);
    ASSERT_EQ(Pass.Objects.size(), 1u);
    EXPECT_EQ(Pass.Objects[0].Mine->OnTimeout, 970);
    EXPECT_EQ(Pass.Objects[0].Mine->DamageAfter, 20);
    EXPECT_FALSE(Pass.Objects[0].bHit);
    // The fuse runs out while the mine is still visible: it goes off and the
    // deaths phase of the same step destroys it.
    Pass.Step({}, 30);
    EXPECT_TRUE(Pass.Objects.empty());
    EXPECT_TRUE(Pass.Level.PlacedObjects[0].bRemoved);
}

TEST(WorldPass, TheFinalObjectTakesEverythingWithIt)
{
    FPassWorld Pass;
    // Zero energy and a hit on the final object set off the final blast.
    Pass.Add({300.0f, 300.0f}, 0.0f).bFinalObject = 1;
    Pass.Objects[0].bHit = 1;
    Pass.Add({600.0f, 300.0f}, 50.0f);
    // The indestructible crate at placed index 2 is the only one left.
    Pass.Add({900.0f, 300.0f}, 50.0f).bIndestructible = 1;
    Fixture::FTestPlayer Player({100.0f, 100.0f}, 50);
    Player.State.ShakeOffset = {4, -4};
    const FPlayerView View = Player.View();
    Pass.Step({&View, 1});
    EXPECT_TRUE(Pass.World.bFinalBlast);
    ASSERT_EQ(Pass.Objects.size(), 1u);
    EXPECT_EQ(Pass.Objects[0].PlacedIndex, 2u);
    // The final blast draws twice from the world generator and zeroes the player's shake offset.
    EXPECT_EQ(Pass.World.Random.Counter, FRandom().Counter + 2);
    EXPECT_EQ(Player.State.ShakeOffset, (std::array<int32_t, 2>{0, 0}));
}

TEST(WorldPass, ThingsCreatedWhileSteppingWaitForTheNextStep)
{
    FPassWorld Pass;
    FThing Parent;
    Parent.LifeTime = 1000;
    Parent.X = 100.0f;
    Parent.Y = 100.0f;
    FThingMotion Motion;
    Motion.Properties.Weight = 1.0f;
    Motion.Creates = {FCreateSpec{"spark", 0.0f, 0.0f, 0, 14, false, false, 0.0f}};
    Motion.CreateTimers = MakeCreateTimers(Motion.Creates);
    Motion.State.Position = {100.0f, 100.0f};
    Motion.State.WorldPosition = ScreenToWorld({100.0f, 100.0f});
    Parent.Motion = Motion;
    Pass.World.Things.push_back(Parent);
    // The parent makes a spark in this step. The spark is appended after the parent and is not
    // aged in the step that made it.
    Pass.Step({});
    ASSERT_EQ(Pass.World.Things.size(), 2u);
    EXPECT_EQ(Pass.World.Things[1].Age, 0);
    Pass.Step({});
    // The spark had no life time and ended at its first step; a new one came.
    ASSERT_EQ(Pass.World.Things.size(), 2u);
    EXPECT_EQ(Pass.World.Things[1].Age, 0);
}

// The frame step is one 14 ms step for the one player it is given: a fuse
// of 50 ms lasts three frames and goes off in the fourth, and the mine's
// touches are credited to that player.
// Things made from one record each keep their own create timers: both
// parents throw off their spark in the same step, each at its own place.
TEST(WorldPass, ThingsMadeAlikeRunTheirOwnCreateTimers)
{
    FPassWorld Pass;
    FThing Parent;
    Parent.LifeTime = 1000;
    FThingMotion Motion;
    Motion.Properties.Weight = 1.0f;
    Motion.Creates = {FCreateSpec{"spark", 0.0f, 0.0f, 0, 14, false, false, 0.0f}};
    Motion.CreateTimers = MakeCreateTimers(Motion.Creates);
    Parent.Motion = Motion;
    for (const float X : {100.0f, 700.0f})
    {
        // Each copy holds its own create timers, so stepping one does not move the other's.
        FThing Copy = Parent;
        Copy.X = X;
        Copy.Y = 100.0f;
        Copy.Motion->State.Position = {X, 100.0f};
        Copy.Motion->State.WorldPosition = ScreenToWorld({X, 100.0f});
        Pass.World.Things.push_back(Copy);
    }
    Pass.Step({});
    // The two sparks follow the parents, in parent order.
    ASSERT_EQ(Pass.World.Things.size(), 4u);
    EXPECT_EQ(Pass.World.Things[2].X, 100.0f);
    EXPECT_EQ(Pass.World.Things[3].X, 700.0f);
    // Making the spark moves the first parent's due age past the initial one, and the second
    // parent's moves to the same value.
    EXPECT_GT(Pass.World.Things[0].Motion->CreateTimers[0].DueAge, Motion.CreateTimers[0].DueAge);
    EXPECT_EQ(Pass.World.Things[1].Motion->CreateTimers[0].DueAge, Pass.World.Things[0].Motion->CreateTimers[0].DueAge);
}

TEST(WorldPass, TheFrameStepIsAFourteenMillisecondStepForOnePlayer)
{
    FPassWorld Pass;
    FObject& Object = Pass.Add({300.0f, 300.0f}, 10.0f);
    // A mine dropped by player 7, with two enemy touches and one other touch waiting to be
    // credited.
    FMinePart& Mine = Object.Mine.emplace();
    Mine.DamageAfter = 50;
    Mine.DroppedBy = 7;
    Mine.EnemyTouches = 2;
    Mine.OtherTouches = 1;
    Fixture::FTestPlayer Player({900.0f, 900.0f}, 7);
    const FPlayerView View = Player.View();
    // Each frame takes 14 ms off the 50 ms fuse.
    for (const int32_t Left : {36, 22, 8})
    {
        UpdateAmmoFxDeathsFrame(Pass.World, Pass.Terrain, Pass.Level, Pass.Objects, View, Pass.Messages);
        ASSERT_EQ(Pass.Objects.size(), 1u);
        EXPECT_EQ(Pass.Objects[0].Mine->DamageAfter, Left);
    }
    // The touches go to player 7, the id the test player was built with: enemy touches as hits,
    // the other as a miss.
    EXPECT_EQ(Player.State.Hits, 2);
    EXPECT_EQ(Player.State.Misses, 1);
    // The fourth frame takes the fuse below zero, and the mine is destroyed in that same frame.
    UpdateAmmoFxDeathsFrame(Pass.World, Pass.Terrain, Pass.Level, Pass.Objects, View, Pass.Messages);
    EXPECT_TRUE(Pass.Objects.empty());
    EXPECT_TRUE(Pass.Level.PlacedObjects[0].bRemoved);
}

namespace
{
// Shells of 10 damage without a blast, flying along the ground plane.
struct FFightWorld : FPassWorld
{
    // Each fight world knows the shell class before any shot.
    FFightWorld() { World.AmmoClasses.push_back(Fixture::ShellClass("shell")); }

    void Shoot(FVector2 From, int32_t Direction, uint64_t Owner)
    {
        World.Ammo.push_back(Fixture::ShellLeaving(From, Direction, Owner));
    }
};

using Fixture::GroundAhead;
} // namespace

// The player fires six shells down a line with two turrets on it, a third
// turret fires one shell back: the near turret takes three hits and dies in
// the step of the third, the shells after it reach the far one, the player
// loses one shell's damage, and each hit pushes its target 40 / weight
// along the shell's direction.
TEST(WorldPass, AScriptedFightEndsAsTheRulesSay)
{
    FFightWorld Fight;
    const FVector2 PlayerAt{1000.0f, 1200.0f};
    // Both turrets stand in line along direction 0 from the player, at 150 and 400; the third
    // stands off along direction 12.
    const FVector2 NearAt = GroundAhead(PlayerAt, 0, 150.0f);
    const FVector2 FarAt = GroundAhead(PlayerAt, 0, 400.0f);
    const FVector2 AsideAt = GroundAhead(PlayerAt, 12, 200.0f);
    Fight.Add(NearAt, 25.0f).Turret.emplace();
    Fight.Add(FarAt, 100.0f).Turret.emplace();
    Fight.Add(AsideAt, 40.0f).Turret.emplace();
    Fixture::FTestPlayer Player(PlayerAt, 50);
    Player.State.Weight = 4.0f;
    const FPlayerView View = Player.View();
    // Shots leave at steps 0, 40, 80, 120, 160 and 200, six in all. The 400 steps give every shell
    // time to end, as the empty ammo list checks.
    for (int Step = 0; Step < 400; ++Step)
    {
        if (Step % 40 == 0 && Step < 240)
        {
            Fight.Shoot(PlayerAt, 0, 50);
        }
        if (Step == 0)
        {
            // Owned by placed index 2, the aside turret, and fired along direction 0.
            Fight.Shoot(AsideAt, 0, 2);
        }
        Fight.Step({&View, 1});
    }
    EXPECT_TRUE(Fight.World.Ammo.empty());
    // Who died.
    EXPECT_TRUE(Fight.Level.PlacedObjects[0].bRemoved);
    EXPECT_FALSE(Fight.Level.PlacedObjects[1].bRemoved);
    EXPECT_FALSE(Fight.Level.PlacedObjects[2].bRemoved);
    ASSERT_EQ(Fight.Objects.size(), 2u);
    const FObject& Far = Fight.Objects[0];
    const FObject& Aside = Fight.Objects[1];
    EXPECT_EQ(Far.PlacedIndex, 1u);
    // Energies.
    EXPECT_EQ(Far.Energy, 70.0f);
    EXPECT_EQ(Aside.Energy, 40.0f);
    // The aside turret's one shell costs the player 10.
    EXPECT_EQ(Player.State.Energy, 90.0f);
    EXPECT_EQ(Player.State.Killed, 1);
    EXPECT_EQ(Player.State.Hits, 6);
    EXPECT_EQ(Player.State.Misses, 0);
    // Positions: the pass moves nobody, the hits only leave inertia.
    EXPECT_EQ(Far.Motion.Position, FarAt);
    EXPECT_EQ(Aside.Motion.Inertia, (FVector2{0.0f, 0.0f}));
    const FVector2 Unit = RotatedDirectionVector(0, 0);
    // Each of the three hits adds 40 / 10 = 4 along the unit direction.
    EXPECT_FLOAT_EQ(Far.Motion.Inertia.X, 3.0f * Unit.X * 40.0f / 10.0f);
    EXPECT_FLOAT_EQ(Far.Motion.Inertia.Y, 3.0f * Unit.Y * 40.0f / 10.0f);
    // One hit on a weight of 4 gives a push of 10.
    EXPECT_FLOAT_EQ(Player.State.Push.X, Unit.X * 40.0f / 4.0f);
    EXPECT_FLOAT_EQ(Player.State.Push.Y, Unit.Y * 40.0f / 4.0f);
}

namespace
{
// FNV-1a over the bytes of plain values.
struct FStateHash
{
    // The 64-bit FNV offset basis. Each byte is XORed in, then multiplied by the 64-bit FNV prime.
    uint64_t Value = 1469598103934665603ull;

    template <typename T>
    void Add(const T& Item)
    {
        // Copies the raw bytes of T, padding included, so only plain values hash reliably.
        unsigned char Bytes[sizeof(T)];
        std::memcpy(Bytes, &Item, sizeof(T));
        for (const unsigned char Byte : Bytes)
        {
            Value = (Value ^ Byte) * 1099511628211ull;
        }
    }

    // Points are added field by field; for an exact FVector2 this non-template overload is chosen
    // over the template.
    void Add(FVector2 Point)
    {
        Add(Point.X);
        Add(Point.Y);
    }
};

Fixture::FLevelBuilder BattleBuilder()
{
    Fixture::FLevelBuilder Builder;
    // A wall and water on a 20 by 30 grid, with six objects that alternate between turret and
    // tank.
    Builder.Grid(20, 30).Wall(8, 10).Water(5, 20).PlayerStart(300, 300);
    for (int Index = 0; Index < 6; ++Index)
    {
        Builder.Place(Index % 2 == 0 ? "turret" : "tank", 200.0f + 150.0f * Index, 250.0f + 60.0f * (Index % 3));
    }
    using Fixture::MakeBlock;
    // Fires plasma from both sides every 40 ms, with boom as its smoke effect.
    Builder.AddClass({"blaster",
                      "",
                      {},
                      {MakeBlock("TYPE", "Weapon",
                                 {{"Ammo", "Plasma"},
                                  {"Delay", "40"},
                                  {"Weapons-gap", "10"},
                                  {"Left-side", "1"},
                                  {"Right-side", "1"},
                                  {"Smoke-fx", "boom"}})}});
    // Plasma hits for 12 over 48, explodes for 30 over 80 and throws a spark every 28 ms; each
    // spark lives 100 ms.
    Builder.AddClass(
        {"plasma",
         "",
         {{"Bounding-box-size", "4"}, {"Speed-max", "1000"}},
         {MakeBlock("Thrust", "", {{"Initial", "80"}, {"Max", "80"}}), MakeBlock("Weight", "", {{"Initial", "1"}}),
          MakeBlock("TYPE", "Ammo", {{"Damage", "12"}, {"Damage-zone", "48"}, {"Hit-fx", "boom"}}),
          MakeBlock("TYPE", "Explosion", {{"Boom-fx", "boom"}, {"Damage", "30"}, {"Damage-zone", "80"}}),
          MakeBlock("CREATE", "", {{"Name", "spark"}, {"Repeat-timeout", "28"}})}});
    Builder.AddClass({"boom", "", {{"GAF-name", "boom.gaf"}, {"GAF-index", "1"}}, {MakeBlock("TYPE", "FX", {})}});
    Builder.AddClass({"spark", "", {{"Life-Time", "100"}}, {}});
    return Builder;
}

// 500 steps of 14 ms: the player sprays the level, every object shoots back.
uint64_t RunBattle()
{
    const Fixture::FLevelBuilder Builder = BattleBuilder();
    const FResourceArchive Archive = Builder.Open();
    auto Level = LoadLevel(Archive, Builder.LevelPath());
    EXPECT_TRUE(Level) << (Level ? "" : Level.error());
    if (!Level)
    {
        return 0;
    }
    auto Terrain = BuildTerrainCollision(*Level);
    EXPECT_TRUE(Terrain);
    std::vector<FObject> Objects = BuildAllObjects(*Level);
    FWorld World;
    const auto Blaster = LoadWeaponClass(World, *Level, "blaster");
    EXPECT_TRUE(Blaster);
    EXPECT_TRUE(LoadFxClass(World, *Level, Archive, "boom"));
    // Large energy and shield keep the player alive through the whole battle, so hits on it keep
    // counting.
    Fixture::FTestPlayer Player({300.0f, 300.0f}, 0, 5000.0f);
    Player.State.Shield = 200.0f;
    const FPlayerView View = Player.View();
    FWeaponState PlayerGun{*Blaster};
    // One gun per object as the battle starts.
    std::vector<FWeaponState> EnemyGuns(Objects.size(), FWeaponState{*Blaster});
    FAmmoEntry PlayerAmmo{"plasma", 100000.0f, 100000.0f};
    FAmmoEntry EnemyAmmo{"plasma", 100000.0f, 100000.0f};
    FMessageList Messages;
    size_t Fired = 0;
    for (int Step = 0; Step < 500; ++Step)
    {
        // World time and the process-wide clock advance together, before any firing in the step.
        World.Time += 14;
        gWorldTimeMs = static_cast<uint32_t>(World.Time);
        if (Step % 3 == 0)
        {
            // The player fires every third step and turns to the next of 24 directions every seven
            // steps.
            const FFireOrigin Origin{Player.Motion.Position, {}, (Step / 7) % 24, 10, 20.0f, 0, 0};
            Fired += FireWeapon(World, PlayerGun, Origin, &PlayerAmmo) == FireFired ? 1 : 0;
        }
        // Every tenth step each object fires once, with its placed index as owner.
        for (size_t Index = 0; Step % 10 == 0 && Index < Objects.size(); ++Index)
        {
            const FFireOrigin Origin{
                Objects[Index].Motion.Position, {}, static_cast<int32_t>((Step + Index) % 24), 10, 40.0f,
                Objects[Index].PlacedIndex,     0};
            // Bounds the index by the gun list made at the start.
            if (Index < EnemyGuns.size())
            {
                FireWeapon(World, EnemyGuns[Index], Origin, &EnemyAmmo);
            }
        }
        UpdateAmmoFxAndDeaths(World, 14, *Terrain, *Level, Objects, {&View, 1}, Messages);
    }
    // More than 50 of the 167 player attempts must fire.
    EXPECT_GT(Fired, 50u);
    FStateHash Hash;
    // The hash takes both generators, every shot, effect and thing, every object and placed flag,
    // the list sizes and the player's state.
    Hash.Add(World.Random.State);
    Hash.Add(World.Random.Counter);
    Hash.Add(World.ShakeRandom.State);
    Hash.Add(World.ShakeRandom.Counter);
    for (const FAmmo& Ammo : World.Ammo)
    {
        Hash.Add(Ammo.Motion.Position);
        Hash.Add(Ammo.Altitude);
        Hash.Add(Ammo.Age);
    }
    for (const FFx& Fx : World.Fx)
    {
        Hash.Add(FVector2{Fx.X, Fx.Y});
        Hash.Add(Fx.Animation.Frame);
        Hash.Add(Fx.Damage);
    }
    for (const FThing& Thing : World.Things)
    {
        Hash.Add(FVector2{Thing.X, Thing.Y});
        Hash.Add(Thing.Age);
    }
    for (const FObject& Object : Objects)
    {
        Hash.Add(Object.PlacedIndex);
        Hash.Add(Object.Motion.Position);
        Hash.Add(Object.Energy);
        Hash.Add(Object.Shield);
    }
    for (const FPlacedObject& Placed : Level->PlacedObjects)
    {
        Hash.Add(Placed.bRemoved);
    }
    Hash.Add(World.Ammo.size());
    Hash.Add(World.Fx.size());
    Hash.Add(World.Things.size());
    Hash.Add(World.NewPlacedObjects.size());
    Hash.Add(Objects.size());
    Hash.Add(Player.State.Energy);
    Hash.Add(Player.State.Shield);
    Hash.Add(Player.State.Hits);
    Hash.Add(Player.State.Misses);
    Hash.Add(Player.State.Killed);
    Hash.Add(Player.State.ShakeOffset);
    Hash.Add(Player.State.Surprise.Tint);
    // The failed-load path returns 0, which the test rejects.
    return Hash.Value;
}
} // namespace

TEST(WorldPass, TwoRunsOfOneBattleEndAlike)
{
    const uint64_t First = RunBattle();
    const uint64_t Second = RunBattle();
    EXPECT_NE(First, 0u);
    EXPECT_EQ(First, Second);
}
