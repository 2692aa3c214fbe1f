/*
 * Turns placed level objects into runtime objects. Class specs go into a level builder, the level
 * is loaded, and BuildObject or BuildAllObjects turns placed entries into FObject records with
 * optional mobile, turret, generator and mine parts. The file also checks ParseBehaviour's word
 * rules, the enemy queries, and MoveObjects sliding a crate into two player views. Helpers build
 * mobile or static class specs. BuildPlaced relies on the builder's own player start being placed
 * entry 0, so the one extra placement sits at index 1.
 */
#include "Game/Motion/ObjectMotion.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/PlayerState.h"
#include "Services/PlayerView.h"
#include "Support/BlockTextBuilder.h"
#include "Support/World/MotionFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Fixture::FClassSpec;
using Fixture::FLevelBuilder;
using Fixture::MakeBlock;

// Thrust, weight and energy children that every mobile class carries. Thrust's Initial of 1 is
// what later tests read back as the built motion's Thrust.
std::vector<FBlock> MotionChildren()
{
    return {MakeBlock("Thrust", "", {{"Initial", "1"}, {"Min", "-2"}, {"Max", "6"}}),
            MakeBlock("Weight", "", {{"Initial", "8"}}), MakeBlock("Energy", "", {{"Initial", "40"}})};
}

// Motion keys shared by every mobile class. Removing Grip, as one test does, makes BuildObject
// reject a burner class. Turn-timeout 40 and Bounding-box-size 18 reappear in later expectations.
std::vector<FBlockProperty> MotionKeys()
{
    return {{"Friction-factor", "0.9, 0.9"},
            {"Friction-threshold", "0.01, 0.01"},
            {"Acceleration-step", "0.5"},
            {"Decceleration-step", "0.25"},
            {"Speed-max", "30"},
            {"Elasticity", "0.8"},
            {"Grip", "0.95"},
            {"Turn-timeout", "40"},
            {"Use-inertia", "1"},
            {"Bounding-box-size", "18"}};
}

// A class that drives itself, of the given kind and behaviour.
FClassSpec MobileClass(std::string Name, std::string Kind, std::string Behaviour,
                       std::vector<FBlockProperty> Extra = {}, std::vector<FBlock> ExtraChildren = {})
{
    std::vector<FBlockProperty> Properties = MotionKeys();
    Properties.push_back({"Sub-type", std::move(Kind)});
    Properties.push_back({"Behaviour", std::move(Behaviour)});
    // Caller extras are appended after the shared motion keys, kind and behaviour; extra children
    // likewise follow the three motion children.
    Properties.insert(Properties.end(), Extra.begin(), Extra.end());
    std::vector<FBlock> Children = MotionChildren();
    Children.insert(Children.end(), ExtraChildren.begin(), ExtraChildren.end());
    return {std::move(Name), "", std::move(Properties), std::move(Children), {}};
}

// Unlike MobileClass, this starts from only the caller's keys and children plus the kind, so each
// test decides whether a box size, energy or motion key is present at all.
FClassSpec StaticClass(std::string Name, std::string Kind, std::vector<FBlockProperty> Extra = {},
                       std::vector<FBlock> Children = {})
{
    Extra.push_back({"Sub-type", std::move(Kind)});
    return {std::move(Name), "", std::move(Extra), std::move(Children), {}};
}

// Loads the builder's level and builds the runtime object of the one object
// placed after the player start.
struct FBuiltObject
{
    // The whole loaded level is kept so a test can read the placed entry, edit its Dir and call
    // BuildObject again.
    FLevel Level;
    // Empty both when BuildObject rejects the object and when the level did not load with exactly
    // two placed entries.
    std::optional<FObject> Object;
};

FBuiltObject BuildPlaced(FLevelBuilder& Builder, const FClassSpec& Class, float X = 320.0f, float Y = 96.0f,
                         std::vector<FBlockProperty> Properties = {})
{
    Builder.AddClass(Class);
    Builder.Place(Class.Name, X, Y, std::move(Properties));
    FBuiltObject Built{Fixture::LoadBuiltLevel(Builder), std::nullopt};
    // Index 0 is the builder's player start and index 1 the object just placed. Any other count
    // leaves Object empty, so the test fails on a missing object instead of building the wrong
    // entry.
    if (Built.Level.PlacedObjects.size() == 2)
    {
        Built.Object = BuildObject(Built.Level, 1);
    }
    return Built;
}

// Uses a fresh builder, so the class is the only one placed besides the start, at the default spot
// (320, 96) that several position checks expect.
FBuiltObject BuildOne(const FClassSpec& Class, std::vector<FBlockProperty> Properties = {})
{
    FLevelBuilder Builder;
    return BuildPlaced(Builder, Class, 320.0f, 96.0f, std::move(Properties));
}

TEST(ParseBehaviour, WordsAndMalformedTexts)
{
    struct FCase
    {
        std::string_view Text;
        std::optional<uint32_t> Value;
    };
    // A value marks text that parses, and the expected value is the bit-or of the words: "random
    // seeker guardian" gives 4 | 1 | 0x20 = 0x25. Letter case and doubled spaces are tolerated.
    // The listed reversed orders, repeated words, a guardian without a seeker, "player seeker" and
    // unknown words give no value.
    const FCase Cases[] = {
        {"", 0u},
        {"player", 3u},
        {"random seeker guardian", 4u | 1u | 0x20u},
        {"Random  Seeker", 5u},
        {"patrol tracker", 14u},
        {"fixed", 8u},
        {"straight seeker", 17u},
        {"player seeker", std::nullopt},
        {"seeker random", std::nullopt},
        {"random random", std::nullopt},
        {"random seeker tracker", std::nullopt},
        {"guardian", std::nullopt},
        {"random guardian", std::nullopt},
        {"random seeker guardian guardian", std::nullopt},
        {"walker", std::nullopt},
    };
    for (const FCase& Case : Cases)
    {
        const auto Parsed = ParseBehaviour(Case.Text);
        // Asserting presence first keeps the dereference below from running on an empty result.
        ASSERT_EQ(Parsed.has_value(), Case.Value.has_value()) << Case.Text;
        if (Parsed)
        {
            EXPECT_EQ(static_cast<uint32_t>(*Parsed), *Case.Value) << Case.Text;
        }
    }
}

TEST(BuildObject, BoxOrEnergyDecidesForThings)
{
    // A thing with zero box size and zero energy is not built. A box of 10 or an energy of 50 is
    // enough, but Indestructible with energy and no box size gives no object.
    EXPECT_FALSE(BuildOne(StaticClass("box", "thing", {{"Bounding-box-size", "0"}},
                                      {MakeBlock("Energy", "", {{"Initial", "0"}})}))
                     .Object);
    EXPECT_TRUE(BuildOne(StaticClass("box", "thing", {{"Bounding-box-size", "10"}})).Object);
    EXPECT_TRUE(BuildOne(StaticClass("box", "thing", {}, {MakeBlock("Energy", "", {{"Initial", "50"}})})).Object);
    EXPECT_FALSE(
        BuildOne(StaticClass("box", "thing", {{"Indestructible", "1"}}, {MakeBlock("Energy", "", {{"Initial", "50"}})}))
            .Object);
}

TEST(BuildObject, KindsOutsideBothListsAndPlayerItemsStayScenery)
{
    // The door kind is in neither list. An item marked Only-for-player stays scenery, while the
    // same item with the flag at 0 is built.
    EXPECT_FALSE(BuildOne(StaticClass("door", "door", {{"Bounding-box-size", "10"}})).Object);
    EXPECT_FALSE(BuildOne(StaticClass("medal", "item", {{"Bounding-box-size", "10"}},
                                      {MakeBlock("TYPE", "Item", {{"Only-for-player", "1"}})}))
                     .Object);
    EXPECT_TRUE(BuildOne(StaticClass("coin", "item", {{"Bounding-box-size", "10"}},
                                     {MakeBlock("TYPE", "Item", {{"Only-for-player", "0"}})}))
                    .Object);
    // Burner and roller kinds with the "fixed" behaviour still get a Mobile part, unlike a fixed
    // "thing" in a later test.
    for (const char* Kind : {"burner", "roller"})
    {
        const auto Built = BuildOne(MobileClass("hot", Kind, "fixed"));
        ASSERT_TRUE(Built.Object) << Kind;
        EXPECT_TRUE(Built.Object->Mobile.has_value()) << Kind;
    }
    // A mobile kind whose motion keys are incomplete is dropped, not kept
    // as scenery.
    FClassSpec Broken = MobileClass("hot", "burner", "fixed");
    std::erase_if(Broken.Properties, [](const FBlockProperty& P) { return P.Key == "Grip"; });
    EXPECT_FALSE(BuildOne(Broken).Object);
}

TEST(BuildObject, StaticRecordFromTheClass)
{
    // The keys mix plain values with a malformed Friction-threshold, and the children include a
    // lowercase "weight", to show how each is read.
    const auto Built = BuildOne(StaticClass(
        "crate2", "thing",
        {{"Bounding-box-size", "16"},
         {"Reward", "25"},
         {"Elasticity", "0.5"},
         {"Friction-factor", "0.9,0.8"},
         {"Friction-threshold", "oops"},
         {"Invisible", "1"},
         {"Shield-up-step", "0.5"},
         {"Energy", "7"},
         {"Inertia", "1.5, -2"},
         {"Inter-frame", "5, 0"}},
        {MakeBlock("Energy", "", {{"Initial", "30"}}), MakeBlock("Shield", "", {{"Initial", "4"}, {"Max", "9"}}),
         MakeBlock("weight", "", {{"Initial", "6"}}),
         MakeBlock("TYPE", "Absorption", {{"Class-name", "Laser"}, {"Coeff", "0.25"}}),
         MakeBlock("TYPE", "Explosion", {{"Boom-fx", "Big-Boom"}, {"Damage", "12"}, {"Damage-zone", "40"}})}));
    ASSERT_TRUE(Built.Object);
    const FObject& Object = *Built.Object;
    EXPECT_EQ(Object.PlacedIndex, 1u);
    // Radius comes from Bounding-box-size and Weight from the lowercase "weight" child, so child
    // block names match regardless of case.
    EXPECT_EQ(Object.Props.Radius, 16.0f);
    EXPECT_EQ(Object.Props.Weight, 6.0f);
    EXPECT_EQ(Object.Props.Elasticity, 0.5f);
    EXPECT_EQ(Object.Props.FrictionFactor, (std::array<float, 2>{0.9f, 0.8f}));
    // The unparseable "oops" leaves both friction thresholds at 0 instead of failing the build.
    EXPECT_EQ(Object.Props.FrictionThreshold, (std::array<float, 2>{0.0f, 0.0f}));
    // There is no Thrust child, so the thrust ceiling stays 0.
    EXPECT_EQ(Object.Props.ThrustMax, 0.0f);
    // The plain Energy key (7) wins over the Energy child's Initial (30).
    EXPECT_EQ(Object.Energy, 7.0f);
    EXPECT_EQ(Object.Shield, 4.0f);
    EXPECT_EQ(Object.ShieldMax, 9.0f);
    EXPECT_EQ(Object.Reward, 25.0f);
    EXPECT_EQ(Object.bInvisible, 1);
    EXPECT_EQ(Object.ShieldUpStep, 0.5f);
    ASSERT_EQ(Object.Absorption.size(), 1u);
    // Absorption class names and explosion effect names are stored lowercased: "Laser" becomes
    // "laser" and "Big-Boom" becomes "big-boom".
    EXPECT_EQ(Object.Absorption[0].ClassName, "laser");
    EXPECT_EQ(Object.Absorption[0].Coeff, 0.25f);
    ASSERT_EQ(Object.Explosions.size(), 1u);
    EXPECT_EQ(Object.Explosions[0].BoomFx, "big-boom");
    EXPECT_EQ(Object.Explosions[0].DamageZone, 40.0f);
    // Position keeps the placed screen coordinates, and WorldPosition is their ScreenToWorld
    // conversion.
    EXPECT_EQ(Object.Motion.Position, (FVector2{320.0f, 96.0f}));
    EXPECT_EQ(Object.Motion.WorldPosition, ScreenToWorld({320.0f, 96.0f}));
    EXPECT_EQ(Object.Motion.Inertia, (FVector2{1.5f, -2.0f}));
    // An "Inter-frame" with a zero value changes no heading.
    EXPECT_EQ(Object.Motion.Heading, 1);
    // A static thing gets none of the optional parts.
    EXPECT_FALSE(Object.Mobile || Object.Turret || Object.Generator || Object.Mine);
}

TEST(BuildObject, HeadingsPerDirectionFollowTheKind)
{
    struct FCase
    {
        const char* Kind;
        const char* Dir;
        int32_t Heading;
    };
    // The empty Dir case uses whatever direction the loader assigns, so the expectations read Dir
    // back from the level instead of hard-coding it.
    const FCase Cases[] = {{"cop", "se", 0}, {"tank", "se", 0}, {"cop", "", 1}};
    for (const FCase& Case : Cases)
    {
        const auto Built = BuildOne(MobileClass("mover", Case.Kind, "fixed"), {{"Dir", Case.Dir}});
        ASSERT_TRUE(Built.Object) << Case.Kind;
        const FObject& Object = *Built.Object;
        const int32_t Dir = Built.Level.PlacedObjects[1].Dir;
        // A placed Dir of 24 is taken as direction 0.
        const int32_t Expected = Dir == 24 ? 0 : Dir;
        EXPECT_EQ(Object.Motion.Direction, Expected);
        const int32_t PerDirection = std::string_view(Case.Kind) == "cop" ? 2 : 1;
        EXPECT_EQ(Object.Mobile->HeadingsPerDirection, PerDirection);
        // Heading is HeadingsPerDirection times direction plus 1. A cop with direction 5 gets 2 *
        // 5 + 1 = 11, and a tank gets 1 * 5 + 1 = 6.
        EXPECT_EQ(Object.Motion.Heading, PerDirection * Expected + 1);
        EXPECT_EQ(Object.Motion.TargetHeading, Object.Motion.Heading);
        EXPECT_EQ(Object.Mobile->TopHeading, Object.Motion.Heading);
        EXPECT_EQ(Object.Motion.Thrust, 1.0f);
    }
}

TEST(BuildObject, DirectionFiveGivesTheWorkedHeadings)
{
    FBuiltObject Cop = BuildOne(MobileClass("mover", "cop", "fixed"));
    ASSERT_TRUE(Cop.Object);
    // BuildObject reads Dir from the level on each call, so editing the loaded entry and
    // rebuilding is enough to try another direction.
    Cop.Level.PlacedObjects[1].Dir = 5;
    EXPECT_EQ(BuildObject(Cop.Level, 1)->Motion.Heading, 11);
    FBuiltObject Tank = BuildOne(MobileClass("mover", "tank", "fixed"));
    Tank.Level.PlacedObjects[1].Dir = 5;
    const auto Built = BuildObject(Tank.Level, 1);
    ASSERT_TRUE(Built);
    EXPECT_EQ(Built->Motion.Heading, 6);
    // A tank is heavy, not legged, and gets a drift damping of 0.01.
    EXPECT_EQ(Built->Props.bHeavy, 1);
    EXPECT_EQ(Built->Props.bLegged, 0);
    EXPECT_EQ(Built->Mobile->DriftDamping, 0.01f);
    Tank.Level.PlacedObjects[1].Dir = 24;
    // Dir 24 folds to direction 0, giving heading 1 * 0 + 1 = 1.
    EXPECT_EQ(BuildObject(Tank.Level, 1)->Motion.Heading, 1);
}

TEST(BuildObject, MobilePartsFromTheTypeBlocks)
{
    const auto Built = BuildOne(MobileClass(
        "cop1", "cop", "random seeker guardian",
        {{"Can-turn-on-place", "1"},
         {"Two-pieces", "1"},
         {"Turret-turn-timeout", "70"},
         {"Banking-level", "3"},
         {"Over-water", "1"}},
        {MakeBlock("TYPE", "Random", {{"Range", "200"}, {"Delay", "900"}}),
         MakeBlock("TYPE", "Seeker",
                   {{"Vision-Angle", "95"}, {"Sensor-Range", "300"}, {"Scan-Delay", "250"}, {"Min-distance", "48.7"}}),
         MakeBlock("TYPE", "Guardian", {{"Location", "-1, 200"}, {"Range", "150"}})}));
    ASSERT_TRUE(Built.Object);
    const FObject& Object = *Built.Object;
    ASSERT_TRUE(Object.Mobile);
    const FMobilePart& Mobile = *Object.Mobile;
    // The three behaviour words give 4 | 1 | 0x20 = 0x25.
    EXPECT_EQ(static_cast<uint32_t>(Mobile.Behaviour), 0x25u);
    EXPECT_EQ(Mobile.bCanTurnOnPlace, 1);
    EXPECT_EQ(Mobile.bTwoPieces, 1);
    // Turn-timeout 40 comes from the shared motion keys and is copied into both the mobile part
    // and Props. Turret-turn-timeout is kept separately.
    EXPECT_EQ(Mobile.TurnTimeout, 40);
    EXPECT_EQ(Mobile.TurretTurnTimeout, 70);
    EXPECT_EQ(Mobile.BankingLevel, 3);
    EXPECT_EQ(Object.Props.bOverWater, 1);
    EXPECT_EQ(Object.Props.TurnTimeout, 40);
    EXPECT_EQ(Object.Props.Radius, 18.0f);
    ASSERT_TRUE(Mobile.Random);
    EXPECT_EQ(Mobile.Random->Range, 200.0f);
    // The Random block's Delay becomes its follower's scan delay, and random movement gets no
    // arrive distance.
    EXPECT_EQ(Mobile.Random->Follower.ScanDelay, 900);
    EXPECT_EQ(Mobile.Random->Follower.ArriveDistance, 0);
    EXPECT_FALSE(Mobile.Patrol);
    ASSERT_TRUE(Mobile.Seeker);
    EXPECT_EQ(Mobile.Seeker->bTracker, 0);
    EXPECT_EQ(Mobile.Seeker->VisionSector, 3);
    EXPECT_EQ(Mobile.Seeker->SensorRange, 300.0f);
    EXPECT_EQ(Mobile.Seeker->Follower.ScanDelay, 250);
    // Min-distance 48.7 is truncated to an arrive distance of 48.
    EXPECT_EQ(Mobile.Seeker->Follower.ArriveDistance, 48);
    EXPECT_EQ(Mobile.Seeker->bGuardian, 1);
    EXPECT_EQ(Mobile.Seeker->GuardianRange, 150.0f);
    // A negative coordinate puts the guardian's place at the object itself.
    EXPECT_EQ(Mobile.Seeker->GuardianLocation, (FVector2{320.0f, 96.0f}));
    // A seeker makes the object an enemy. With the Energy child's 40 it is also targetable.
    EXPECT_TRUE(Object.IsEnemy());
    EXPECT_TRUE(Object.IsTargetableEnemy(Built.Level));
}

TEST(BuildObject, PatrolPathsAreFoundByTheirLastId)
{
    FLevelBuilder Builder;
    // Ids 7, 3 and 7 fill path slots 0, 1 and 2. The match is the last path with id 7, which is
    // slot 2.
    Builder.PatrolPath(7, {{320, 96}, {448, 96}});
    Builder.PatrolPath(3, {{100, 96}});
    Builder.PatrolPath(7, {{64, 64}, {128, 64}});
    const auto Built = BuildPlaced(
        Builder,
        MobileClass("walker1", "walker", "patrol", {},
                    {MakeBlock("TYPE", "Patrol", {{"Path-ID", "7"}, {"Reverse", "1"}, {"Scan-delay", "80"}})}));
    ASSERT_TRUE(Built.Object);
    const FPatrolState& Patrol = *Built.Object->Mobile->Patrol;
    EXPECT_EQ(Patrol.PathIndex, 2u);
    EXPECT_EQ(Patrol.PointIndex, -1);
    EXPECT_EQ(Patrol.bReverse, 1);
    EXPECT_EQ(Patrol.bClosed, 0);
    EXPECT_EQ(Patrol.Follower.ScanDelay, 80);
    // Walkers get an arrive distance of 5 and are legged. A patrolling walker is not counted as an
    // enemy.
    EXPECT_EQ(Patrol.Follower.ArriveDistance, 5);
    EXPECT_EQ(Built.Object->Props.bLegged, 1);
    EXPECT_FALSE(Built.Object->IsEnemy());

    FLevelBuilder Missing;
    const auto NoPath = BuildPlaced(
        Missing, MobileClass("walker1", "spider", "patrol", {}, {MakeBlock("TYPE", "Patrol", {{"Path-ID", "9"}})}));
    ASSERT_TRUE(NoPath.Object);
    // A path id the level lacks still builds the object, with its path index testing false. A
    // spider gets an arrive distance of 4 and has bSpider set.
    EXPECT_FALSE(NoPath.Object->Mobile->Patrol->PathIndex);
    EXPECT_EQ(NoPath.Object->Mobile->Patrol->Follower.ArriveDistance, 4);
    EXPECT_EQ(NoPath.Object->Mobile->bSpider, 1);
}

TEST(BuildObject, ThingsWithPatrolOrRandomMovementAreMobile)
{
    // For the "thing" kind, a random behaviour gives a Mobile part with 2 headings per direction,
    // while "fixed" leaves it static.
    const auto Roaming = BuildOne(MobileClass("bird", "thing", "random"));
    ASSERT_TRUE(Roaming.Object);
    EXPECT_TRUE(Roaming.Object->Mobile);
    EXPECT_EQ(Roaming.Object->Mobile->HeadingsPerDirection, 2);
    const auto Fixed = BuildOne(MobileClass("bird", "thing", "fixed"));
    ASSERT_TRUE(Fixed.Object);
    EXPECT_FALSE(Fixed.Object->Mobile);
}

TEST(BuildObject, MinePartPrefersTheClassTimeout)
{
    // The class On-timeout 500 overrides Random-on-timeout's Initial of 900. With no Off-timeout
    // key, the Random-off-timeout Initial of 300 is used, and both random blocks still supply
    // their Min and Max.
    const auto Built =
        BuildOne(StaticClass("mine1", "ammo",
                             {{"Bounding-box-size", "8"}, {"On-timeout", "500"}, {"Keep-bb-when-invisible", "1"}},
                             {MakeBlock("TYPE", "Ammo", {{"Damage-after", "1200"}}),
                              MakeBlock("Random-on-timeout", "", {{"Initial", "900"}, {"Min", "100"}, {"Max", "700"}}),
                              MakeBlock("Random-off-timeout", "", {{"Initial", "300"}, {"Min", "10"}, {"Max", "20"}})}),
                 {{"Dir", "e"}});
    ASSERT_TRUE(Built.Object);
    ASSERT_TRUE(Built.Object->Mine);
    const FMinePart& Mine = *Built.Object->Mine;
    EXPECT_EQ(Mine.DamageAfter, 1200);
    EXPECT_EQ(Mine.OnTimeout, 500);
    EXPECT_EQ(Mine.OffTimeout, 300);
    EXPECT_EQ(Mine.RandomOnMin, 100);
    EXPECT_EQ(Mine.RandomOnMax, 700);
    EXPECT_EQ(Mine.RandomOffMax, 20);
    EXPECT_EQ(Mine.bKeepBoxWhenInvisible, 1);
    EXPECT_EQ(Mine.bTriggered, 0);
    EXPECT_FALSE(Mine.DroppedBy);
    EXPECT_EQ(Built.Object->Motion.Direction, Built.Level.PlacedObjects[1].Dir);
}

TEST(BuildObject, GeneratorPartOnAnyKind)
{
    // The "staticgen" kind carries the Generator block. Product is lowercased, and a Birth-delay
    // of 3000.9 is truncated to 3000.
    const auto Built = BuildOne(StaticClass("nest", "staticgen", {{"Bounding-box-size", "30"}},
                                            {MakeBlock("TYPE", "Generator",
                                                       {{"Product", "Tank"},
                                                        {"Max-births", "4"},
                                                        {"Birth-delay", "3000.9"},
                                                        {"Birth-duration", "500"},
                                                        {"Active", "1"},
                                                        {"Stable-population", "1"}})}));
    ASSERT_TRUE(Built.Object);
    ASSERT_TRUE(Built.Object->Generator);
    const FGeneratorPart& Generator = *Built.Object->Generator;
    EXPECT_EQ(Generator.Product, "tank");
    EXPECT_EQ(Generator.MaxBirths, 4);
    EXPECT_EQ(Generator.BirthDelay, 3000);
    EXPECT_EQ(Generator.BirthDuration, 500);
    EXPECT_EQ(Generator.bActive, 1);
    // Stressable stays 0 because no key sets it. A generator whose product is not marked enemy is
    // not an enemy itself.
    EXPECT_EQ(Generator.bStressable, 0);
    EXPECT_EQ(Generator.bStablePopulation, 1);
    EXPECT_FALSE(Built.Object->IsEnemy());
}

TEST(BuildObject, AllObjectsOfTheDefaultLevel)
{
    FLevelBuilder Builder;
    // Turret, cash and crate are placed without AddClass, so the test relies on the builder's
    // default classes for these names.
    Builder.Place("turret", 320, 96);
    Builder.Place("cash", 200, 96);
    Builder.Place("crate", 250, 96);
    const FLevel Level = Fixture::LoadBuiltLevel(Builder);
    // Objects come back in placement order, skipping the player start at index 0.
    const std::vector<FObject> Objects = BuildAllObjects(Level);
    ASSERT_EQ(Objects.size(), 3u);
    EXPECT_EQ(Objects[0].PlacedIndex, 1u);
    EXPECT_EQ(Objects[1].PlacedIndex, 2u);
    EXPECT_EQ(Objects[2].PlacedIndex, 3u);
    // An index past the placed entries yields no object.
    EXPECT_FALSE(BuildObject(Level, 99));
}

TEST(ObjectQueries, TargetableEnemies)
{
    FLevel Level = Fixture::OpenLevel();
    // Keeps one placed entry for the turret's PlacedIndex to look up; the last case points past it
    // with 5.
    Level.PlacedObjects.resize(1);
    FObject Turret;
    Turret.Turret.emplace();
    Turret.Energy = 10.0f;
    // A turret with energy is a targetable enemy. Each following step breaks one condition and
    // then restores it: invisibility, an only-base placed entry, zero energy, and a placed index
    // outside the level.
    EXPECT_TRUE(Turret.IsTargetableEnemy(Level));
    Turret.bInvisible = 1;
    EXPECT_FALSE(Turret.IsTargetableEnemy(Level));
    Turret.bInvisible = 0;
    Level.PlacedObjects[0].bOnlyBase = true;
    EXPECT_FALSE(Turret.IsTargetableEnemy(Level));
    Level.PlacedObjects[0].bOnlyBase = false;
    Turret.Energy = 0.0f;
    EXPECT_FALSE(Turret.IsTargetableEnemy(Level));
    Turret.Energy = 1.0f;
    Turret.PlacedIndex = 5;
    EXPECT_FALSE(Turret.IsTargetableEnemy(Level));

    FObject Generator;
    Generator.Generator.emplace();
    EXPECT_FALSE(Generator.IsEnemy());
    // A generator counts as an enemy only once its product is marked as one.
    Generator.Generator->bProductIsEnemy = 1;
    EXPECT_TRUE(Generator.IsEnemy());
}

// Two crafts on the same spot with a crate sliding into them.
struct FPlayersAndCrate
{
    FLevel Level = Fixture::OpenLevel();
    FTerrainCollision Terrain;
    std::vector<FMotionState> Motions;
    // Motions and States are filled once and never resized, so the raw pointers each view holds
    // into them stay valid. Copying the fixture would leave the copy's views pointing into the
    // original.
    std::vector<FPlayerState> States;
    std::vector<FPlayerView> Views;
    std::vector<FObject> Objects;

    FPlayersAndCrate()
    {
        Motions = {Fixture::StateAt({2000.0f, 2000.0f}), Fixture::StateAt({2000.0f, 2000.0f})};
        States.resize(2);
        for (FPlayerState& State : States)
        {
            State.Energy = 100.0f;
            State.Weight = 2.0f;
        }
        Views.resize(2);
        for (size_t Index = 0; Index < 2; ++Index)
        {
            Views[Index].Motion = &Motions[Index];
            Views[Index].State = &States[Index];
            Views[Index].Radius = 20.0f;
            Views[Index].PlacedIndex = Index;
        }
        const FVector2 Player = Motions[0].WorldPosition;
        // The crate starts 40 world units left of both players. Crate takes screen coordinates, so
        // the world spot is converted back with WorldToScreen.
        Objects = {Fixture::Crate(WorldToScreen({Player.X - 40.0f, Player.Y}), 0.9f)};
        // A rightward inertia of 12, made active, with a friction factor of 1 so it is not slowed,
        // sends the crate into the players.
        Objects[0].Motion.Inertia = {12.0f, 0.0f};
        Objects[0].Motion.bInertiaActive = 1;
        Objects[0].Props.FrictionFactor = {1.0f, 1.0f};
    }
};

TEST(MoveObjects, CrateHurtsThePlayerStillInPlay)
{
    FPlayersAndCrate World;
    World.Motions[0].bDisabled = 1;
    // MoveObjects returns one push per view. The disabled player 0 is passed over, so only player
    // 1 loses energy.
    const auto Pushes = MoveObjects(World.Objects, 14, World.Terrain, World.Level, World.Views);
    ASSERT_EQ(Pushes.size(), 2u);
    EXPECT_EQ(World.States[0].Energy, 100.0f);
    EXPECT_LT(World.States[1].Energy, 100.0f);
}

TEST(MoveObjects, ProtectedPlayersAndCoopClientsTakeNoContactDamage)
{
    FPlayersAndCrate Invisible;
    Invisible.Motions[0].bInvisible = 1;
    MoveObjects(Invisible.Objects, 14, Invisible.Terrain, Invisible.Level, Invisible.Views);
    EXPECT_EQ(Invisible.States[0].Energy, 100.0f);

    FPlayersAndCrate Invulnerable;
    // Invulnerability from a surprise also blocks the damage.
    Invulnerable.States[0].Surprise.bInvulnerable = 1;
    MoveObjects(Invulnerable.Objects, 14, Invulnerable.Terrain, Invulnerable.Level, Invulnerable.Views);
    EXPECT_EQ(Invulnerable.States[0].Energy, 100.0f);

    FPlayersAndCrate Shielded;
    Shielded.States[0].Shield = 1.0f;
    // The shield absorbs first and drops to its minimum of -1, and the rest of the damage reaches
    // energy. Only player 0 is hurt here, and player 1 keeps 100.
    Shielded.States[0].ShieldMin = -1.0f;
    MoveObjects(Shielded.Objects, 14, Shielded.Terrain, Shielded.Level, Shielded.Views);
    EXPECT_EQ(Shielded.States[0].Shield, -1.0f);
    EXPECT_LT(Shielded.States[0].Energy, 100.0f);
    EXPECT_EQ(Shielded.States[1].Energy, 100.0f);
}

TEST(MoveObjects, MovingMinePushesThePlayerByItsWeight)
{
    FPlayersAndCrate World;
    World.Objects[0].Mine.emplace();
    World.Objects[0].Energy = 5.0f;
    World.Objects[0].Motion.Direction = 6;
    // A mine with energy pushes player 0 by 2 on X, gives player 1 no push, and becomes triggered
    // on contact.
    const auto Pushes = MoveObjects(World.Objects, 14, World.Terrain, World.Level, World.Views);
    EXPECT_FLOAT_EQ(Pushes[0].X, 2.0f);
    EXPECT_EQ(Pushes[1], FVector2{});
    EXPECT_EQ(World.Objects[0].Mine->bTriggered, 1);
}

TEST(MoveObjects, RestingAndMobileObjectsAreLeftAlone)
{
    FPlayersAndCrate World;
    // With a Mobile part, MoveObjects leaves the crate where it is despite its inertia, and nobody
    // is hurt.
    World.Objects[0].Mobile.emplace();
    const FVector2 Before = World.Objects[0].Motion.WorldPosition;
    MoveObjects(World.Objects, 14, World.Terrain, World.Level, World.Views);
    EXPECT_EQ(World.Objects[0].Motion.WorldPosition, Before);
    EXPECT_EQ(World.States[0].Energy, 100.0f);
}
} // namespace
