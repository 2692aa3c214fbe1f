/*
 * Tests weapon firing and selection through FireWeapon, UpdateFireSlope, DirectionVector, the
 * world's NextWeapon and PreviousWeapon, SelectWeapon and UseWeapon. FFiringWorld holds one gun,
 * its ammo and smoke effect, and a fire origin, and fires into a weapon state and an ammo entry.
 * FSlotWorld holds three slotted weapons and a player with an ammo list. Results are read back
 * from World.Ammo, MineDrops, Fx, the random generator, the entry count and LastShotTime.
 */
#include "Game/Combat/Weapons.h"

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Support/World/WorldFixtures.h"

#include <gtest/gtest.h>

namespace
{
// StartDistance 10 puts the muzzle 10 along the firing direction; the tests that set it to 0 make
// the distance drawn at random.
FWeaponClass MakeWeapon(std::string Name, std::string Ammo)
{
    FWeaponClass Weapon;
    Weapon.Name = std::move(Name);
    Weapon.AmmoName = Ammo;
    Weapon.AmmoNames = {std::move(Ammo)};
    Weapon.StartDistance = 10;
    return Weapon;
}

// ThrustInitial 5 is the launch speed added to the shooter's motion.
FAmmoClass MakeAmmo(std::string Name)
{
    FAmmoClass Ammo;
    Ammo.Name = std::move(Name);
    Ammo.Props.ThrustInitial = 5.0f;
    Ammo.Props.Weight = 1.0f;
    Ammo.Props.Radius = 4.0f;
    return Ammo;
}

// One weapon "gun" firing "bullet", and an origin at (500, 500) facing 3.
struct FFiringWorld
{
    FWorld World;
    FWeaponState State;
    FAmmoEntry Entry{"bullet", 50.0f, 50.0f};
    // Position (500, 500), shooter motion (1, −1), direction 3, altitude 7, size 20, owner 42 and
    // triple spread 0, as the tests read them back.
    FFireOrigin Origin{{500.0f, 500.0f}, {1.0f, -1.0f}, 3, 7, 20.0f, 42, 0};

    FFiringWorld()
    {
        World.WeaponClasses.push_back(MakeWeapon("gun", "bullet"));
        World.AmmoClasses.push_back(MakeAmmo("bullet"));
        World.FxClasses.push_back(Fixture::SyntheticFxClass("smoke", 4));
        World.WeaponClasses[0].SmokeFx = "smoke";
    }

    FWeaponClass& Gun() { return World.WeaponClasses[0]; }
    EFireResult Fire() { return FireWeapon(World, State, Origin, &Entry); }
};

FVector2 Offset(FVector2 A, FVector2 B)
{
    return {A.X - B.X, A.Y - B.Y};
}
} // namespace

TEST(Weapons, DelayCountsFromTheLastShot)
{
    FFiringWorld Firing;
    // A shot is refused until 300 ms have passed since LastShotTime: 1000 fires, 1200 is held
    // back, 1300 fires again.
    Firing.Gun().Delay = 300;
    const struct
    {
        int32_t Time;
        EFireResult Result;
        int32_t LastShot;
    } Steps[] = {
        {1000, FireFired, 1000}, {1200, FireDelayRunning, 1000}, {1300, FireFired, 1300}, {1300, FireFired, 1300}};
    for (const auto& Step : Steps)
    {
        Firing.World.Time = Step.Time;
        EXPECT_EQ(Firing.Fire(), Step.Result) << Step.Time;
        EXPECT_EQ(Firing.State.LastShotTime, Step.LastShot) << Step.Time;
    }
    // An empty entry cannot fire, yet the attempt still records its time.
    Firing.Entry.Count = 0.0f;
    Firing.World.Time = 2000;
    EXPECT_EQ(Firing.Fire(), FireImpossible);
    EXPECT_EQ(Firing.State.LastShotTime, 2000);
}

TEST(Weapons, LaunchesAProjectileWithTheShootersMotion)
{
    FFiringWorld Firing;
    ASSERT_EQ(Firing.Fire(), FireFired);
    ASSERT_EQ(Firing.World.Ammo.size(), 1u);
    const FAmmo& Ammo = Firing.World.Ammo[0];
    // The muzzle is the origin plus DirectionVector(3, 10), the gun's StartDistance.
    const FVector2 Muzzle = {500.0f + DirectionVector(3, 10.0f).X, 500.0f + DirectionVector(3, 10.0f).Y};
    EXPECT_EQ(Ammo.Motion.Position, Muzzle);
    EXPECT_EQ(Ammo.Motion.WorldPosition, ScreenToWorld(Muzzle));
    const FVector2 Unit = RotatedDirectionVector(3, 0);
    // Launch inertia is the unit vector of direction 3 times thrust 5, plus the shooter's motion
    // (1, −1).
    EXPECT_FLOAT_EQ(Ammo.Motion.Inertia.X, Unit.X * 5.0f + 1.0f);
    EXPECT_FLOAT_EQ(Ammo.Motion.Inertia.Y, Unit.Y * 5.0f - 1.0f);
    EXPECT_EQ(Ammo.Altitude, 7);
    EXPECT_EQ(Ammo.Owner, 42u);
    EXPECT_FALSE(Ammo.bSloped);
    // One round leaves the entry (50 to 49), and one smoke effect spawns at altitude 9.
    EXPECT_EQ(Firing.Entry.Count, 49.0f);
    ASSERT_EQ(Firing.World.Fx.size(), 1u);
    EXPECT_EQ(Firing.World.Fx[0].Altitude, 9.0f);
}

TEST(Weapons, AmmunitionCountsDecideWhatFires)
{
    FFiringWorld Firing;
    // Half a round is not enough to fire.
    Firing.Entry.Count = 0.5f;
    EXPECT_EQ(Firing.Fire(), FireImpossible);
    EXPECT_TRUE(Firing.World.Ammo.empty());

    Firing.Gun().WeaponsGap = 16.0f;
    Firing.Gun().bLeftSide = true;
    Firing.Gun().bRightSide = true;
    // With one round and two sides, only one projectile leaves and the count reaches 0.
    Firing.Entry.Count = 1.0f;
    EXPECT_EQ(Firing.Fire(), FireFired);
    EXPECT_EQ(Firing.World.Ammo.size(), 1u);
    EXPECT_EQ(Firing.Entry.Count, 0.0f);
}

TEST(Weapons, TripleFireOnTwoGunsMakesSixShotsInOrder)
{
    FFiringWorld Firing;
    Firing.Gun().WeaponsGap = 16.0f;
    Firing.Gun().bLeftSide = true;
    Firing.Gun().bRightSide = true;
    Firing.World.bMultiFire = true;
    Firing.Origin.TripleSpread = 100;
    Firing.Entry.Count = 5.0f;
    // Two guns times three spread shots gives six projectiles, yet only one round is taken (5 to
    // 4).
    ASSERT_EQ(Firing.Fire(), FireFired);
    ASSERT_EQ(Firing.World.Ammo.size(), 6u);
    EXPECT_EQ(Firing.Entry.Count, 4.0f);
    const auto At = [&](size_t Index) { return Firing.World.Ammo[Index].Motion.Position; };
    // Direction 3 - 6 wraps to 21 for the second shot of each gun.
    const FVector2 Left = DirectionVector(9, 100.0f);
    const FVector2 Right = DirectionVector(21, 100.0f);
    for (size_t Gun : {0u, 3u})
    {
        // For each gun, shot Gun + 2 is the centre, shot Gun sits 100 along direction 9 (3 + 6)
        // from it, and shot Gun + 1 sits 100 along direction 21.
        EXPECT_NEAR(Offset(At(Gun), At(Gun + 2)).X, Left.X, 1e-3);
        EXPECT_NEAR(Offset(At(Gun), At(Gun + 2)).Y, Left.Y, 1e-3);
        EXPECT_NEAR(Offset(At(Gun + 1), At(Gun + 2)).X, Right.X, 1e-3);
        EXPECT_NEAR(Offset(At(Gun + 1), At(Gun + 2)).Y, Right.Y, 1e-3);
    }
    // The left gun is the shooter's left hand: six steps on from the firing direction.
    const FVector2 Between = Offset(At(2), At(5));
    const FVector2 Side = DirectionVector(9, 1.0f);
    EXPECT_GT(Between.X * Side.X + Between.Y * Side.Y, 0.0f);
    EXPECT_EQ(Firing.World.Fx.size(), 6u);
}

TEST(Weapons, RandomStartDistanceDrawsOncePerFiringSide)
{
    FFiringWorld Firing;
    Firing.Gun().StartDistance = 0;
    Firing.Gun().WeaponsGap = 16.0f;
    Firing.Gun().bLeftSide = true;
    Firing.Gun().bRightSide = true;
    Firing.Origin.Size = 0.0f;
    // Two firing sides with StartDistance 0 make two draws on the world generator, one per side.
    ASSERT_EQ(Firing.Fire(), FireFired);
    FRandom Expected;
    Expected.Next();
    Expected.Next();
    EXPECT_EQ(Firing.World.Random.State, Expected.State);
    EXPECT_EQ(Firing.World.Random.Counter, Expected.Counter);
    // Size 0: each muzzle is the shooter's position plus or minus the gun offset.
    const FVector2 A = Firing.World.Ammo[0].Motion.Position;
    const FVector2 B = Firing.World.Ammo[1].Motion.Position;
    EXPECT_NEAR((A.X + B.X) * 0.5f, 500.0f, 1e-3);
    EXPECT_NEAR((A.Y + B.Y) * 0.5f, 500.0f, 1e-3);
}

TEST(Weapons, NoDirectionFailsBeforeAnyDraw)
{
    FFiringWorld Firing;
    Firing.Gun().StartDistance = 0;
    // Direction 24 lies past the wrap-around range shown below, so the gun fails before drawing,
    // though it still records the time.
    Firing.Origin.Direction = 24;
    Firing.World.Time = 77;
    EXPECT_EQ(Firing.Fire(), FireImpossible);
    EXPECT_EQ(Firing.World.Random.Counter, FRandom().Counter);
    EXPECT_EQ(Firing.State.LastShotTime, 77);
}

TEST(Weapons, MinesAreDroppedNotLaunched)
{
    FFiringWorld Firing;
    // A mine class adds one MineDrops entry per side, with the shooter's owner and direction,
    // instead of a projectile; each drop still spawns smoke.
    Firing.World.AmmoClasses[0].bMine = true;
    Firing.Gun().WeaponsGap = 16.0f;
    Firing.Gun().bLeftSide = true;
    Firing.Gun().bRightSide = true;
    ASSERT_EQ(Firing.Fire(), FireFired);
    EXPECT_TRUE(Firing.World.Ammo.empty());
    ASSERT_EQ(Firing.World.MineDrops.size(), 2u);
    EXPECT_EQ(Firing.World.MineDrops[1].Owner, 42u);
    EXPECT_EQ(Firing.World.MineDrops[1].Direction, 3);
    EXPECT_EQ(Firing.World.Fx.size(), 2u);
}

TEST(Weapons, AlternatedSingleGunFiresEveryOtherCall)
{
    FFiringWorld Firing;
    Firing.Gun().bAlternatedFire = true;
    size_t Shots = 0;
    for (int32_t Call = 0; Call < 4; ++Call)
    {
        // Every call reports FireFired and records its time, but a projectile leaves only on calls
        // 0 and 2.
        Firing.World.Time = 10 + Call;
        EXPECT_EQ(Firing.Fire(), FireFired);
        EXPECT_EQ(Firing.State.LastShotTime, 10 + Call);
        EXPECT_EQ(Firing.World.Ammo.size() - Shots, Call % 2 == 0 ? 1u : 0u);
        Shots = Firing.World.Ammo.size();
    }
}

TEST(Weapons, UnknownEntryFiresTheWeaponsOwnAmmunition)
{
    FFiringWorld Firing;
    // No class matches "Mystery", so the gun's own ammo class 0 fires, and the entry is still
    // charged.
    Firing.Entry.Name = "Mystery";
    ASSERT_EQ(Firing.Fire(), FireFired);
    EXPECT_EQ(Firing.World.Ammo[0].ClassIndex, 0u);
    EXPECT_EQ(Firing.Entry.Count, 49.0f);
}

TEST(Weapons, FireSlopeFlattensWhileHeld)
{
    FWeaponClass Mortar = MakeWeapon("mortar", "shell");
    Mortar.InitialSlope = -0.5235987901687622f;
    Mortar.SlopeStep = 0.17453292012214661f;
    FWeaponState State;
    // The slope starts at InitialSlope and rises by SlopeStep per held update, stopping at 0;
    // releasing the trigger resets it to InitialSlope.
    const float Expected[] = {-0.5235988f, -0.3490659f, -0.1745329f, 0.0f, 0.0f};
    for (const float Slope : Expected)
    {
        UpdateFireSlope(State, Mortar, true);
        EXPECT_NEAR(State.Slope, Slope, 1e-6);
    }
    UpdateFireSlope(State, Mortar, false);
    EXPECT_EQ(State.Slope, Mortar.InitialSlope);
}

TEST(Weapons, DirectionVectorWrapsAnyDirection)
{
    // Directions wrap modulo 24: −3 equals 21 and 27 equals 3.
    EXPECT_EQ(DirectionVector(-3, 2.0f), DirectionVector(21, 2.0f));
    EXPECT_EQ(DirectionVector(27, 2.0f), DirectionVector(3, 2.0f));
}

namespace
{
// Three slots: "a" (slot 1), "b" (slot 2), "c" (slot 3).
struct FSlotWorld
{
    FWorld World;
    FPlayerState Player;
    FMessageList Messages;

    FSlotWorld()
    {
        // Slot numbers are 1-based: slot n holds class n − 1, and its weapon state is Slots[n −
        // 1].
        for (const char* Name : {"a", "b", "c"})
        {
            World.WeaponClasses.push_back(MakeWeapon(Name, std::string(Name) + "-ammo"));
            World.AmmoClasses.push_back(MakeAmmo(std::string(Name) + "-ammo"));
            World.SlotWeapons.push_back(World.SlotWeapons.size());
            FWeaponState State;
            State.ClassIndex = World.SlotWeapons.back();
            Player.Weapons.Slots.push_back(State);
        }
        Player.Weapons.Current = Player.Weapons.Slots[0];
        // Only the third weapon has rounds; its entry is spelled in upper case while the class is
        // "c-ammo", and the later tests still find and fire it.
        Player.Ammo = {{"a-ammo", 0.0f, 9.0f}, {"b-ammo", 0.0f, 9.0f}, {"C-AMMO", 5.0f, 9.0f}};
    }
};
} // namespace

TEST(Weapons, NextAndPreviousSkipEmptySlots)
{
    FSlotWorld Slots;
    Slots.Player.Weapons.Slot = 1;
    // Slots without ammo are skipped in both directions, so from slot 1 both lead to 3.
    EXPECT_EQ(Slots.World.NextWeapon(Slots.Player), 3u);
    EXPECT_EQ(Slots.World.PreviousWeapon(Slots.Player), 3u);
    Slots.Player.Weapons.Slot = 3;
    EXPECT_EQ(Slots.World.NextWeapon(Slots.Player), 3u);
    // Giving "a" rounds makes slot 1 reachable again by wrapping round.
    Slots.Player.Ammo[0].Count = 2.0f;
    EXPECT_EQ(Slots.World.NextWeapon(Slots.Player), 1u);
    EXPECT_EQ(Slots.World.PreviousWeapon(Slots.Player), 1u);
    // An out-of-range slot is returned unchanged.
    Slots.Player.Weapons.Slot = 12;
    EXPECT_EQ(Slots.World.NextWeapon(Slots.Player), 12u);
}

TEST(Weapons, SelectingShowsTheWeaponInformation)
{
    FSlotWorld Slots;
    Slots.Player.Weapons.Current.LastShotTime = 55;
    // The outgoing state, with its shot time 55, goes back into Slots[0], and slot 3's state, with
    // class 2 and time 0, becomes Current.
    SelectWeapon(Slots.World, 3, Slots.Player, Slots.Messages);
    EXPECT_EQ(Slots.Player.Weapons.Slot, 3u);
    EXPECT_EQ(Slots.Player.Weapons.SwitchCount, 1);
    EXPECT_EQ(Slots.Player.Weapons.Slots[0].LastShotTime, 55);
    EXPECT_EQ(Slots.Player.Weapons.Current.ClassIndex, 2u);
    EXPECT_EQ(Slots.Player.Weapons.Current.LastShotTime, 0);
    // Six info lines at x 400; row 170 is not among those the test checks.
    for (int32_t Y : {140, 150, 160, 180, 190, 200})
    {
        EXPECT_TRUE(Slots.Messages.HasMessageAt(400, Y)) << Y;
    }
    EXPECT_EQ(Slots.Messages.Slots[0].Message.Text, "WEAPON      C");
    EXPECT_EQ(Slots.Messages.Slots[3].Message.Text, "AMMO        C-AMMO");

    FMessageList Quiet;
    // Selecting slot 0 shows nothing, and using the weapon afterwards fires nothing.
    SelectWeapon(Slots.World, 0, Slots.Player, Quiet);
    EXPECT_EQ(Slots.Player.Weapons.Slot, 0u);
    EXPECT_EQ(Quiet.Count(), 0u);
    FMotionState Motion;
    FPlacedObject Placed;
    UseWeapon(Slots.World, true, Motion, Placed, 1, 20.0f, Slots.Player, Quiet, true);
    EXPECT_TRUE(Slots.World.Ammo.empty());
}

// Every player takes a copy of the world's weapon set: switching and firing
// change that player's set alone, and a set handed on takes its shot times
// and counters with it.
TEST(Weapons, EachPlayerSwitchesAndFiresOnItsOwnSet)
{
    FSlotWorld Slots;
    Slots.World.WeaponClasses[2].Delay = 300;
    const FWeaponSet Template = Slots.Player.Weapons;
    FPlayerState First;
    FPlayerState Second;
    // Each player gets its own copy of the template, so First's switch and shot leave Second's set
    // as it was.
    First.Weapons = Template;
    Second.Weapons = Template;
    SelectWeapon(Slots.World, 3, First, Slots.Messages);
    Slots.World.Time = 1000;
    FAmmoEntry Stock{"c-ammo", 9.0f, 9.0f};
    const FFireOrigin Origin{{500.0f, 500.0f}, {}, 3, 7, 20.0f, 42, 0};
    EXPECT_EQ(FireWeapon(Slots.World, First.Weapons.Current, Origin, &Stock), FireFired);
    EXPECT_EQ(Second.Weapons.Slot, Template.Slot);
    EXPECT_EQ(Second.Weapons.SwitchCount, 0);
    EXPECT_EQ(Second.Weapons.Current.ClassIndex, Template.Current.ClassIndex);
    EXPECT_EQ(Second.Weapons.Current.LastShotTime, 0);

    // Assigning the whole set copies the slot, the switch count and the weapon state with its 1000
    // shot time.
    Second.Weapons = First.Weapons;
    EXPECT_EQ(Second.Weapons.Slot, 3u);
    EXPECT_EQ(Second.Weapons.SwitchCount, 1);
    ASSERT_EQ(Second.Weapons.Slots.size(), Template.Slots.size());
    // The shot 200 ms ago holds the handed-on weapon back as it holds the
    // first player's.
    Slots.World.Time = 1200;
    EXPECT_EQ(FireWeapon(Slots.World, Second.Weapons.Current, Origin, &Stock), FireDelayRunning);
    EXPECT_EQ(FireWeapon(Slots.World, First.Weapons.Current, Origin, &Stock), FireDelayRunning);
    Slots.World.Time = 1300;
    // Second fires at 1300, but First's own state keeps 1000, so the two sets stay apart.
    EXPECT_EQ(FireWeapon(Slots.World, Second.Weapons.Current, Origin, &Stock), FireFired);
    EXPECT_EQ(First.Weapons.Current.LastShotTime, 1000);
}

TEST(Weapons, UseWeaponSwitchesWhenTheAmmunitionRunsOut)
{
    FSlotWorld Slots;
    Slots.World.bHudGreenInfo = false;
    Slots.Player.Ammo[0].Count = 1.0f;
    FMotionState Motion;
    Motion.Position = {300.0f, 300.0f};
    FPlacedObject Placed;
    // The last round of "a" fires, and UseWeapon then moves to slot 3, the only one with ammo
    // left.
    UseWeapon(Slots.World, true, Motion, Placed, 1, 20.0f, Slots.Player, Slots.Messages, true);
    EXPECT_EQ(Slots.World.Ammo.size(), 1u);
    EXPECT_EQ(Slots.Player.Weapons.Slot, 3u);
}

TEST(Weapons, CircularFireTurnsTheCraftEachShot)
{
    FSlotWorld Slots;
    Slots.Player.Weapons.Slot = 3;
    Slots.Player.Weapons.Current = Slots.Player.Weapons.Slots[2];
    Slots.Player.Surprise.bCircularFire = 1;
    FMotionState Motion;
    Motion.Direction = 23;
    Motion.Heading = 47;
    FPlacedObject Placed;
    // One use turns on multi-fire, sets CircularShots to 23 and turns the craft from direction 23
    // to 0 and from heading 47 to 1.
    UseWeapon(Slots.World, true, Motion, Placed, 1, 20.0f, Slots.Player, Slots.Messages, true);
    EXPECT_TRUE(Slots.World.bMultiFire);
    EXPECT_EQ(Slots.Player.Surprise.CircularShots, 23);
    EXPECT_EQ(Motion.Direction, 0);
    EXPECT_EQ(Motion.Heading, 1);
}

TEST(Weapons, OnlyMinesWhileInvisible)
{
    FSlotWorld Slots;
    Slots.Player.Weapons.Slot = 3;
    Slots.Player.Weapons.Current = Slots.Player.Weapons.Slots[2];
    FMotionState Motion;
    Motion.bInvisible = 1;
    FPlacedObject Placed;
    // While the craft is invisible the weapon refuses and shows a message at (100, 110); once its
    // ammo class is marked usable when invisible, it fires.
    UseWeapon(Slots.World, true, Motion, Placed, 1, 20.0f, Slots.Player, Slots.Messages, true);
    EXPECT_TRUE(Slots.World.Ammo.empty());
    EXPECT_TRUE(Slots.Messages.HasMessageAt(100, 110));
    Slots.World.AmmoClasses[2].bUsableWhenInvisible = true;
    UseWeapon(Slots.World, true, Motion, Placed, 1, 20.0f, Slots.Player, Slots.Messages, true);
    EXPECT_EQ(Slots.World.Ammo.size(), 1u);
}
