/*
 * Checks world building. BuildWorld takes a loaded level, the player's placement, the archive and
 * the built objects. It resolves each weapon, ammo, explosion and generator product by name
 * regardless of case, keeps the names lower-cased and loads the FX classes, and fails with a
 * message on an unknown name. FindAddWeapon and FindAddAmmo find ADD blocks among a class's
 * children. LoadAnimatedScenery turns animated objects on the cell grid into decorations, with
 * start times drawn from a shared generator.
 */
#include "Game/Build/WorldBuild.h"

#include "Core/Random.h"
#include "Game/Level/Level.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Support/ArchiveBuilder.h"
#include "Support/BlockTextBuilder.h"
#include "Support/GafBuilder.h"
#include "Support/World/WorldBuildFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Fixture::FClassSpec;
using Fixture::MakeBlock;

// Children of the armed seeker class. The weapon name is a parameter so failure cases can name an
// unknown class. The ammo's Max of 'oops' cannot be parsed, and the build reads it as 0.
std::vector<FBlock> HunterChildren(std::string Weapon)
{
    return {MakeBlock("Thrust", "", {{"Initial", "1"}, {"Min", "-2"}, {"Max", "6"}}),
            MakeBlock("Weight", "", {{"Initial", "8"}}),
            MakeBlock("Energy", "", {{"Initial", "40"}}),
            MakeBlock("TYPE", "Seeker", {{"Sensor-Range", "200"}}),
            MakeBlock("ADD", "Weapon", {{"Name", Weapon}}),
            MakeBlock("ADD", "Ammo", {{"Name", "Bullet"}, {"Count", "12"}, {"Max", "oops"}}),
            MakeBlock("TYPE", "Explosion", {{"Boom-fx", "Hunter-Boom"}, {"Damage", "5"}})};
}

// A level with every kind of object the world build looks at: a player
// with two weapons and an explosion, an armed seeker, a turret, a nest
// whose product is that seeker, and a glowing crate.
struct FWorldLevel
{
    Fixture::FLevelBuilder Builder;
    FResourceArchive Archive;
    FLevel Level;
    std::vector<FObject> Objects;

    // Describe runs here, so a test wanting other names must reset Builder before calling it
    // again.
    FWorldLevel() { Describe(); }

    // Places the hunter, turret, nest and crate in a row at y 100. The player class gets the gun
    // twice, once as 'Gun'. The turret's class-level Turret-turn-timeout of 120.9 is what the
    // build keeps, not the 7 inside its seeker block. The surprise GAF written with
    // WriteDoorGaf(2) yields two surprise animations.
    void Describe(std::string HunterWeapon = "gun", std::string TurretWeapon = "gun", std::string Product = "hunter")
    {
        Fixture::AddStandardFxClasses(Builder);
        Fixture::AddFxClasses(Builder, {"smoke", "spark", "big-boom", "hunter-boom", "nest-boom", "glow"});
        Builder.AddClass(FClassSpec{
            "gun",
            "",
            {},
            {MakeBlock("TYPE", "Weapon", {{"Ammo", "Bullet"}, {"Smoke-fx", "Smoke"}, {"Initial-slope", "90"}})},
            ""});
        Builder.AddClass(FClassSpec{"bullet", "", {}, {MakeBlock("TYPE", "Ammo", {{"Hit-fx", "Spark"}})}, ""});
        Fixture::FClassSpec* Player = Builder.FindClass("talox");
        Player->Children.push_back(MakeBlock("ADD", "Weapon", {{"Name", "Gun"}}));
        Player->Children.push_back(MakeBlock("ADD", "Weapon", {{"Name", "gun"}}));
        Player->Children.push_back(MakeBlock("TYPE", "Explosion", {{"Boom-fx", "Big-Boom"}, {"Damage-zone", "30"}}));
        Builder.AddClass(FClassSpec{"hunter",
                                    "",
                                    {{"Friction-factor", "0.9, 0.9"},
                                     {"Friction-threshold", "0.01, 0.01"},
                                     {"Acceleration-step", "0.5"},
                                     {"Decceleration-step", "0.25"},
                                     {"Elasticity", "0.8"},
                                     {"Grip", "0.95"},
                                     {"Turn-timeout", "40"},
                                     {"Speed-max", "30"},
                                     {"Use-inertia", "1"},
                                     {"Bounding-box-size", "18"},
                                     {"Sub-type", "cop"},
                                     {"GAF-name", "hunter.gaf"},
                                     {"Behaviour", "fixed seeker"}},
                                    HunterChildren(HunterWeapon),
                                    ""});
        Fixture::FClassSpec* Turret = Builder.FindClass("turret");
        Turret->Properties.push_back({"Turret-turn-timeout", "120.9"});
        Turret->Children.push_back(MakeBlock(
            "TYPE", "Seeker",
            {{"Vision-Angle", "90"}, {"Sensor-Range", "300"}, {"Scan-Delay", "400.7"}, {"Turret-turn-timeout", "7"}}));
        Turret->Children.push_back(MakeBlock("ADD", "Weapon", {{"Name", TurretWeapon}}));
        Builder.AddClass(FClassSpec{"nest",
                                    "",
                                    {{"Sub-type", "staticgen"}, {"GAF-name", "nest.gaf"}, {"Bounding-box-size", "20"}},
                                    {MakeBlock("TYPE", "Generator", {{"Product", Product}, {"Birth-delay", "10"}}),
                                     MakeBlock("TYPE", "Explosion", {{"Boom-fx", "Nest-Boom"}})},
                                    ""});
        Fixture::FClassSpec* Crate = Builder.FindClass("crate");
        Crate->Children.push_back(MakeBlock("ADD", "FX", {{"Name", "GLOW"}}));
        Builder.Place("hunter", 200, 100);
        Builder.Place("turret", 300, 100, {{"Dir", "e"}});
        Builder.Place("nest", 400, 100);
        Builder.Place("crate", 500, 100);
        Builder.SetFile("common\\data\\object\\item\\surprise.gaf", Fixture::WriteDoorGaf(2));
    }

    // The archive is opened before the level is loaded from it, and objects are built from the
    // loaded level.
    void Load()
    {
        Archive = Builder.Open();
        Level = Fixture::LoadBuiltLevel(Builder, Archive);
        Objects = BuildAllObjects(Level);
    }

    // Placement 0 is passed as the player's.
    std::expected<FWorld, std::string> Build(bool bDemo = false)
    {
        Load();
        return BuildWorld(Level, Level.PlacedObjects[0], Archive, Objects, bDemo);
    }

    // First object whose placement has exactly this class name, or null.
    FObject* ObjectOf(std::string_view ClassName)
    {
        for (FObject& Object : Objects)
        {
            if (Level.PlacedObjects[Object.PlacedIndex].ClassName == ClassName)
            {
                return &Object;
            }
        }
        return nullptr;
    }
};

TEST(BuildWorld, BuildsALevelWithEveryKindOfObject)
{
    FWorldLevel Scene;
    std::expected<FWorld, std::string> World = Scene.Build();
    ASSERT_TRUE(World.has_value()) << World.error();

    // Both player slots resolve to class 0 whatever the case of the name. The 90-degree initial
    // slope becomes π/2 as a float, and the current slot is 1.
    ASSERT_EQ(World->SlotWeapons, (std::vector<uint64_t>{0, 0}));
    ASSERT_EQ(World->PlayerWeapons.Slots.size(), 2u);
    EXPECT_EQ(World->PlayerWeapons.Current.Slope, 1.5707963705062866f);
    EXPECT_EQ(World->PlayerWeapons.Slot, 1u);
    ASSERT_EQ(World->PlayerExplosions.size(), 1u);
    EXPECT_EQ(World->PlayerExplosions[0].BoomFx, "big-boom");
    EXPECT_EQ(World->PlayerExplosions[0].DamageZone, 30.0f);

    FObject* Hunter = Scene.ObjectOf("hunter");
    ASSERT_TRUE(Hunter != nullptr && Hunter->Mobile && Hunter->Mobile->Seeker);
    const FSeekerPart& Seeker = *Hunter->Mobile->Seeker;
    EXPECT_EQ(Seeker.WeaponClass, std::optional<uint64_t>(0));
    EXPECT_EQ(Seeker.Ammo.Name, "bullet");
    EXPECT_EQ(Seeker.Ammo.Count, 12.0f);
    EXPECT_EQ(Seeker.Ammo.Max, 0.0f);

    FObject* Turret = Scene.ObjectOf("turret");
    ASSERT_TRUE(Turret != nullptr && Turret->Turret);
    // A 90-degree vision angle gives sector 3. Scan delay 400.7 truncates to 400, and the
    // class-level turn timeout 120.9 to 120.
    EXPECT_EQ(Turret->Turret->VisionSector, 3);
    EXPECT_EQ(Turret->Turret->SensorRange, 300.0f);
    EXPECT_EQ(Turret->Turret->ScanDelay, 400);
    EXPECT_EQ(Turret->Turret->TurnTimeout, 120);
    const int32_t Dir = Scene.Level.PlacedObjects[Turret->PlacedIndex].Dir;
    // Facing equals the placement's Dir, except that Dir 24 maps to 0.
    EXPECT_EQ(Turret->Turret->Facing, Dir == 24 ? 0 : Dir);
    EXPECT_EQ(Turret->Turret->Ammo.Name, "");

    FObject* Nest = Scene.ObjectOf("nest");
    ASSERT_TRUE(Nest != nullptr && Nest->Generator);
    // The nest's product is the hunter, which counts as an enemy.
    EXPECT_TRUE(Nest->Generator->bProductIsEnemy);

    std::vector<std::string> Loaded;
    for (const FFxClass& Class : World->FxClasses)
    {
        Loaded.push_back(Class.Name);
    }
    // Names come back lower-cased, each once, in exactly this order.
    const std::vector<std::string> Expected = {"bullet-ground-impact",
                                               "water-splash",
                                               "flipper-bong-up-left",
                                               "flipper-bong-up-right",
                                               "flipper-bong-down-left",
                                               "flipper-bong-down-right",
                                               "spark",
                                               "hunter-boom",
                                               "nest-boom",
                                               "smoke",
                                               "big-boom",
                                               "no-inertia-control-fx-1",
                                               "touch-and-destroy-fx-1",
                                               "touch-and-destroy-fx-2",
                                               "touch-and-destroy-fx-3",
                                               "invulnerability-fx-1",
                                               "invulnerability-fx-2",
                                               "invulnerability-fx-3",
                                               "invulnerability-fx-4",
                                               "invulnerability-fx-5",
                                               "glow",
                                               "explosion"};
    EXPECT_EQ(Loaded, Expected);

    // Only the crate's GLOW is attached, and Bounces holds one entry per placement.
    ASSERT_EQ(World->AttachedFx.size(), 1u);
    EXPECT_EQ(World->AttachedFx[0].Owner, Scene.ObjectOf("crate")->PlacedIndex);
    EXPECT_EQ(World->SurpriseAnimations.size(), 2u);
    EXPECT_EQ(World->Bounces.size(), Scene.Level.PlacedObjects.size());
}

// With bDemo true, the world's generator must match a fresh one after one Draw(257) per placement,
// in both state and counter.
TEST(BuildWorld, DemoReplayUndoesTheSceneryDraws)
{
    FWorldLevel Scene;
    std::expected<FWorld, std::string> World = Scene.Build(true);
    ASSERT_TRUE(World.has_value()) << World.error();
    FRandom Expected;
    for (size_t Index = 0; Index < Scene.Level.PlacedObjects.size(); ++Index)
    {
        Expected.Draw(257);
    }
    EXPECT_EQ(World->Random.State, Expected.State);
    EXPECT_EQ(World->Random.Counter, Expected.Counter);
}

struct FFailureCase
{
    std::string Name;
    std::string HunterWeapon;
    std::string TurretWeapon;
    std::string Product;
    std::string PlayerWeapon;
    std::string Message;
};

// gtest prints the parameter through this, so failures show only the case name.
void PrintTo(const FFailureCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class BuildWorldFailures : public testing::TestWithParam<FFailureCase>
{
};

// Builder is replaced before Describe because the constructor already described the default level.
// An empty PlayerWeapon adds nothing to the player.
TEST_P(BuildWorldFailures, EndWithTheFirstProblem)
{
    const FFailureCase& Case = GetParam();
    FWorldLevel Scene;
    Scene.Builder = Fixture::FLevelBuilder();
    Scene.Describe(Case.HunterWeapon, Case.TurretWeapon, Case.Product);
    if (!Case.PlayerWeapon.empty())
    {
        Scene.Builder.FindClass("talox")->Children.push_back(MakeBlock("ADD", "Weapon", {{"Name", Case.PlayerWeapon}}));
    }
    std::expected<FWorld, std::string> World = Scene.Build();
    ASSERT_FALSE(World.has_value());
    EXPECT_EQ(World.error(), Case.Message);
}

// Object-level failures carry the class name as a prefix, but the player's weapon failure does
// not. The hunter's bad weapon is reported even when the nest's product is the crate. The same
// message comes when the product is the hunter.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildWorldFailures,
    testing::Values(FFailureCase{"PlayerWeapon", "gun", "gun", "hunter", "Laser", "unknown weapon class 'Laser'"},
                    FFailureCase{"SeekerWeapon", "Laser", "gun", "crate", "", "hunter: unknown weapon class 'Laser'"},
                    FFailureCase{"ProductWeapon", "Laser", "gun", "hunter", "", "hunter: unknown weapon class 'Laser'"},
                    FFailureCase{"UnknownProduct", "gun", "gun", "nothing", "", "unknown generator product 'nothing'"},
                    FFailureCase{"TurretWeapon", "gun", "Laser", "hunter", "", "turret: unknown weapon class 'Laser'"}),
    [](const testing::TestParamInfo<FFailureCase>& Info) { return Info.param.Name; });

// The keyword must be exactly 'ADD' and the block name exactly 'Weapon' or 'Ammo', so the first
// two blocks are passed over. An empty list gives a value-initialised iterator.
TEST(FindAddWeapon, ExactKeywordAndName)
{
    const std::vector<FBlock> Children = {MakeBlock("add", "Weapon"), MakeBlock("ADD", "weapon"),
                                          MakeBlock("ADD", "Ammo", {{"Name", "a"}}),
                                          MakeBlock("ADD", "Weapon", {{"Name", "w"}})};
    EXPECT_EQ(FindAddWeapon(Children) - Children.begin(), 3);
    EXPECT_EQ(FindAddAmmo(Children) - Children.begin(), 2);
    EXPECT_EQ(FindAddAmmo({}), std::vector<FBlock>::const_iterator{});
}

// A level record with three objects and a 2 x 2 cell grid, and an archive
// with the GAFs they name.
struct FSceneryLevel
{
    FLevel Level;
    FResourceArchive Archive;

    // Four GAF paths, the last holding bytes that are not a GAF. Six object records, each a number
    // and a state name. Seven terrain kinds. A 2 × 2 grid whose cell layers hold object numbers,
    // with -1 in one layer.
    FSceneryLevel()
    {
        Level.GafPaths = {"zone\\data\\anim\\roof\\torch.gaf", "zone\\anim\\torch.gaf", "anim\\torch\\torch.gaf",
                          "zone\\data\\ANIM\\ground\\broken.gaf"};
        Level.Objects = {{1, "close"}, {2, "open"}, {3, "open"}, {1, "open"}, {4, "open"}, {1, "missing"}};
        Level.ObjectKinds = {ETerrainKind::None,     ETerrainKind::Roof,   ETerrainKind::Ground, ETerrainKind::Ground,
                             ETerrainKind::Obstacle, ETerrainKind::Ground, ETerrainKind::Ground};
        Level.MapRows = 2;
        Level.Cells.resize(4);
        Level.Cells[1].Layers[0] = 1;
        Level.Cells[2].Layers[0] = 4;
        Level.Cells[2].Layers[3] = 4;
        Level.Cells[3].Layers[1] = 2;
        Level.Cells[3].Layers[2] = 5;
        Level.Cells[3].Layers[3] = -1;
        Fixture::FArchiveBuilder Builder;
        Builder.Add("zone\\data\\anim\\roof\\torch.gaf", Fixture::WriteDoorGaf(3));
        Builder.Add("zone\\anim\\torch.gaf", Fixture::WriteDoorGaf(3));
        Builder.Add("anim\\torch\\torch.gaf", Fixture::WriteDoorGaf(3));
        Builder.Add("zone\\data\\anim\\ground\\broken.gaf", std::string_view("not a gaf"));
        Archive = Builder.Open();
    }
};

TEST(LoadAnimatedScenery, DecorationsOfAnimatedObjects)
{
    FSceneryLevel Scene;
    FRandom Random;
    const std::vector<FAnimatedScenery> Scenery = LoadAnimatedScenery(Scene.Level, Scene.Archive, Random);
    // Three decorations come out of the layer entries, with the positions, animation indices,
    // depth biases and start frame checked below.
    ASSERT_EQ(Scenery.size(), 3u);
    EXPECT_EQ(Scenery[0].X, 0.0f);
    EXPECT_EQ(Scenery[0].Y, 32.0f);
    EXPECT_EQ(Scenery[0].AnimationIndex, 1u);
    EXPECT_EQ(Scenery[0].DepthBias, 64);
    EXPECT_EQ(Scenery[0].State.Frame, 1u);
    EXPECT_EQ(Scenery[1].X, 64.0f);
    EXPECT_EQ(Scenery[1].Y, 0.0f);
    EXPECT_EQ(Scenery[1].AnimationIndex, 0u);
    EXPECT_EQ(Scenery[1].DepthBias, 32);
    EXPECT_EQ(Scenery[1].GafPath, "zone\\data\\anim\\roof\\torch.gaf");
    EXPECT_EQ(Scenery[2].X, 64.0f);

    // Two animated objects found, then one draw per decoration.
    FRandom Expected;
    Expected.Next();
    Expected.Next();
    EXPECT_EQ(Scenery[0].StartTime, Expected.Draw(10000));
    EXPECT_EQ(Scenery[1].StartTime, Expected.Draw(10000));
    EXPECT_EQ(Scenery[2].StartTime, Expected.Draw(10000));
    EXPECT_NE(Scenery[1].StartTime, Scenery[2].StartTime);
    // The generator ends exactly where the expected one does, so no other draws are made.
    EXPECT_EQ(Random.State, Expected.State);
}
} // namespace
