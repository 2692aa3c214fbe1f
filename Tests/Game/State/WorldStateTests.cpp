/*
 * Checks FWorld's defaults and the loading of weapon and ammunition classes from a level into the
 * world's class tables. LoadWeaponClass finds the class whatever its case and loads the ammunition
 * classes it names into the same world. It returns the weapon's index or an error text, and a
 * failed load leaves no weapon entry behind. GunLevel supplies the shared gun and bullet classes
 * that the tests extend with more classes.
 */
#include "Game/State/World.h"

#include "Game/Level/Level.h"
#include "Support/World/WorldFixtures.h"

#include <gtest/gtest.h>

namespace
{
using Fixture::AddLevelClass;
using Fixture::AmmoClassBlock;
using Fixture::MakeBlock;
using Fixture::WeaponClassBlock;

// A gun with one Bullet ammunition, a 300 ms delay, slopes given in degrees and a sound channel
// range, plus the bullet class it fires.
FLevel GunLevel()
{
    FLevel Level = Fixture::WorldLevel();
    AddLevelClass(
        Level, "gun",
        WeaponClassBlock({{"Ammo", "Bullet"},
                          {"Delay", "300"},
                          {"Initial-slope", "90"},
                          {"Slope-step", "-30"},
                          {"Weapons-gap", "12"}},
                         {{"Name", "Big Gun"}, {"Sample-channel-range", "3, 5"}, {"Sample-channel-priority", "40"}}));
    AddLevelClass(Level, "bullet", AmmoClassBlock({{"Damage", "10"}, {"Damage-zone", "20"}}));
    return Level;
}
} // namespace

TEST(WorldState, StartsAsAnEmptyWorld)
{
    const FWorld World;
    // Every display flag but low details starts on, and both random generators start from fixed
    // constants.
    EXPECT_TRUE(World.bShadow && World.bReactorFx && World.bHudGreenInfo && World.bTranslucentPanel &&
                World.bTvBorders && World.bGammaFx);
    EXPECT_FALSE(World.bLowDetails);
    EXPECT_EQ(World.ViewWidth, 640.0f);
    EXPECT_EQ(World.Time, 1);
    EXPECT_EQ(World.PlayerWeapons.Slot, 1u);
    EXPECT_EQ(World.Random.State, 0xFEABCEFEu);
    EXPECT_EQ(World.ShakeRandom.Counter, 0xABCDEFDAu);
    EXPECT_FALSE(World.bFinalBlast);
    EXPECT_FALSE(World.bMultiFire);
}

TEST(WorldState, LoadsAWeaponOnceWhateverTheCase)
{
    FWorld World;
    const FLevel Level = GunLevel();
    // The second lookup differs only in case and must find the first entry rather than load it
    // again.
    const auto First = LoadWeaponClass(World, Level, "Gun");
    const auto Second = LoadWeaponClass(World, Level, "GUN");
    ASSERT_TRUE(First && Second);
    EXPECT_EQ(*First, *Second);
    ASSERT_EQ(World.WeaponClasses.size(), 1u);
    const FWeaponClass& Gun = World.WeaponClasses[0];
    EXPECT_EQ(Gun.Name, "gun");
    EXPECT_EQ(Gun.DisplayName, "Big Gun");
    EXPECT_EQ(Gun.AmmoName, "bullet");
    EXPECT_EQ(Gun.AmmoNames, std::vector<std::string>{"bullet"});
    EXPECT_EQ(Gun.Delay, 300);
    EXPECT_EQ(Gun.WeaponsGap, 12.0f);
    // The channel range 3 to 5 sets bits 2 through 4.
    EXPECT_EQ(Gun.SoundChannels, 0b11100u);
    EXPECT_EQ(Gun.SoundPriority, 40u);
    // Slopes are converted from degrees to radians, so 90 becomes pi/2 and -30 becomes -pi/6,
    // compared as exact floats.
    EXPECT_EQ(Gun.InitialSlope, 1.5707963705062866f);
    EXPECT_EQ(Gun.SlopeStep, -0.5235987901687622f);
    EXPECT_EQ(World.AmmoClasses.size(), 1u);
}

TEST(WorldState, LoadFailuresNameWhatIsMissing)
{
    FLevel Level = GunLevel();
    // A class block with no Weapon type counts as an unknown weapon. A weapon whose ammunition
    // class has no Ammo type reports unknown ammunition.
    AddLevelClass(Level, "nogun", MakeBlock("CLASS", ""));
    AddLevelClass(Level, "badgun", WeaponClassBlock({{"Ammo", "Nothing"}}));
    AddLevelClass(Level, "noammo", WeaponClassBlock({{"Ammo", "Plain"}}));
    AddLevelClass(Level, "plain", MakeBlock("CLASS", ""));
    AddLevelClass(Level, "heavygun", WeaponClassBlock({{"Ammo", "Heavy"}}));
    // A Weight block with only a Max leaves the weight at zero, which the load rejects.
    AddLevelClass(Level, "heavy", AmmoClassBlock({}, {}, {MakeBlock("Weight", "", {{"Max", "3"}})}));
    // Weapon names appear in the message as requested; ammunition names appear lowercased, as read
    // from the weapon's Ammo key.
    const struct
    {
        std::string_view Weapon;
        std::string_view Message;
    } Cases[] = {
        {"Missing", "unknown weapon class 'Missing'"},
        {"NoGun", "unknown weapon class 'NoGun'"},
        {"BadGun", "unknown ammo class 'nothing'"},
        {"noammo", "unknown ammo class 'plain'"},
        {"heavygun", "heavy: zero Weight"},
    };
    for (const auto& Case : Cases)
    {
        // Each case loads into a fresh world so that a failure can be shown to leave the weapon
        // table empty.
        FWorld World;
        const auto Loaded = LoadWeaponClass(World, Level, Case.Weapon);
        ASSERT_FALSE(Loaded) << Case.Weapon;
        EXPECT_EQ(Loaded.error(), Case.Message);
        EXPECT_TRUE(World.WeaponClasses.empty());
    }
}

TEST(WorldState, ReadsAmmunitionKeys)
{
    FLevel Level = Fixture::WorldLevel();
    AddLevelClass(Level, "a",
                  AmmoClassBlock({{"On-object-hit", "1"}}, {{"Launched", "1"}, {"Bounding-box-size", "7.9"}}));
    AddLevelClass(Level, "b",
                  AmmoClassBlock({{"On-hit", "0"}, {"On-object-hit", "1"}, {"Damage", "50"}},
                                 {{"Launched", "1"}, {"Use-inertia", "1"}},
                                 {MakeBlock("TYPE", "Explosion", {{"Damage", "20"}, {"Damage-zone", "80"}})}));
    AddLevelClass(Level, "c",
                  AmmoClassBlock({{"Damage", "50"}, {"Damage-zone", "30"}}, {},
                                 {MakeBlock("TYPE", "Explosion", {{"Damage", "90"}, {"Damage-zone", "80"}}),
                                  MakeBlock("CREATE", "", {{"Name", "Smoke"}})}));
    FWorld World;
    for (const char* Name : {"a", "b", "c"})
    {
        ASSERT_TRUE(LoadAmmoClass(World, Level, Name)) << Name;
    }
    // A sets Launched without Use-inertia and On-object-hit without On-hit 0, and neither flag
    // comes on. Its box size of 7.9 truncates to a radius of 7.
    const FAmmoClass& A = World.AmmoClasses[0];
    EXPECT_FALSE(A.bLaunched);
    EXPECT_FALSE(A.bObjectHitOnly);
    EXPECT_EQ(A.Props.Radius, 7.0f);
    EXPECT_EQ(A.Props.Weight, 1.0f);
    // B has no box size and takes a radius of 20. With no Damage-zone of its own, its info zone
    // comes from the explosion block.
    const FAmmoClass& B = World.AmmoClasses[1];
    EXPECT_TRUE(B.bLaunched);
    EXPECT_TRUE(B.bObjectHitOnly);
    EXPECT_EQ(B.Props.Radius, 20.0f);
    EXPECT_EQ(B.InfoDamage, 50);
    EXPECT_EQ(B.InfoDamageZone, 80);
    // C keeps its own damage and zone for the info values, while its explosion keeps its 90 damage
    // separately.
    const FAmmoClass& C = World.AmmoClasses[2];
    EXPECT_EQ(C.InfoDamage, 50);
    EXPECT_EQ(C.InfoDamageZone, 30);
    ASSERT_EQ(C.Explosions.size(), 1u);
    EXPECT_EQ(C.Explosions[0].Damage, 90.0f);
    ASSERT_EQ(C.Creates.size(), 1u);
    EXPECT_EQ(C.Creates[0].Name, "smoke");
}

TEST(WorldState, FurtherWeaponBlocksAddTheirAmmunition)
{
    FLevel Level = GunLevel();
    AddLevelClass(Level, "shell", AmmoClassBlock({}));
    // The first Ammo key gives the first name and each further Weapon block adds one. The unknown
    // class is dropped and the repeat is kept, so bullet appears twice.
    AddLevelClass(Level, "multi",
                  WeaponClassBlock({{"Ammo", "bullet"}}, {},
                                   {MakeBlock("TYPE", "Weapon", {{"Ammo", "Unknown"}}),
                                    MakeBlock("TYPE", "Weapon", {{"Ammo", "BULLET"}}),
                                    MakeBlock("TYPE", "Weapon", {{"Ammo", "Shell"}})}));
    FWorld World;
    const auto Index = LoadWeaponClass(World, Level, "multi");
    ASSERT_TRUE(Index);
    const FWeaponClass& Weapon = World.WeaponClasses[*Index];
    EXPECT_EQ(Weapon.AmmoNames, (std::vector<std::string>{"bullet", "bullet", "shell"}));
    // The match ignores case.
    EXPECT_TRUE(IsAmmoForWeapon(Weapon, FAmmoEntry{"SHELL", 1.0f, 1.0f}));
    EXPECT_FALSE(IsAmmoForWeapon(Weapon, FAmmoEntry{"unknown", 1.0f, 1.0f}));
}
