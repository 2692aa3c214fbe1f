/*
 * Runs a headless minute of play on a built level holding every kind of enemy, cash, a gate and a
 * lift. The player is moved along a fixed route while the world is stepped in 14 ms sub-steps.
 * RunScenario builds the level, collision, objects, world, lifts and player state, hands them to
 * FWorldStepper, then gathers the outcome into FRunResult. The test checks the outcome of one run,
 * then compares a bit-exact digest of the final state with a second run, so any nondeterminism in
 * the step shows up as a mismatch.
 */
#include "Core/Directions.h"
#include "Game/Ai/EnemyRoutes.h"
#include "Game/Build/WorldBuild.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/Messages/Messages.h"
#include "Game/Physics/Motion.h"
#include "Game/State/Item.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/PlayerState.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Services/PlayerView.h"
#include "Support/BlockTextBuilder.h"
#include "Support/LevelBuilder.h"
#include "Support/World/MotionFixtures.h"
#include "Support/World/WorldBuildFixtures.h"
#include "Support/World/WorldStepper.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

using namespace Fixture;

namespace
{
// 60000 is not a multiple of 14, so the loop below runs 4286 sub-steps, the last one starting at
// 59990 ms.
constexpr int32_t SubStepMs = 14;
constexpr int32_t ScriptMs = 60000;

// Motion keys shared by the enemy vehicles; the player copies all of them but its type, behaviour
// and box size.
std::vector<FBlockProperty> VehicleKeys(std::string Kind, std::string Behaviour)
{
    return {{"Sub-type", std::move(Kind)},
            {"GAF-name", "tank.gaf"},
            {"Behaviour", std::move(Behaviour)},
            {"Acceleration-step", "1"},
            {"Decceleration-step", "0.5"},
            {"Speed-max", "40"},
            {"Elasticity", "0.5"},
            {"Grip", "1"},
            {"Turn-timeout", "20"},
            {"Use-inertia", "1"},
            {"Friction-factor", "0.9, 0.9"},
            {"Friction-threshold", "0.01, 0.01"},
            {"Can-turn-on-place", "1"},
            {"Bounding-box-size", "16"}};
}

// Thrust from -10 up to the given maximum, weight 10 and 30 energy, which is the energy the test
// expects untouched enemies to end with. Extra blocks go after these.
std::vector<FBlock> VehicleChildren(float Thrust, std::vector<FBlock> More)
{
    std::vector<FBlock> Children = {
        MakeBlock("Thrust", "", {{"Initial", "0"}, {"Min", "-10"}, {"Max", fmt::format("{}", Thrust)}}),
        MakeBlock("Weight", "", {{"Initial", "10"}}),
        MakeBlock("Energy", "", {{"Initial", "30"}, {"Max", "30"}}),
    };
    for (FBlock& Child : More)
    {
        Children.push_back(std::move(Child));
    }
    return Children;
}

// All-round vision with the given sensor range, a 300 ms scan and a minimum distance of 150.
FBlock SeekerBlock(const char* Type, const char* Range)
{
    return MakeBlock(
        "TYPE", Type,
        {{"Vision-Angle", "360"}, {"Sensor-Range", Range}, {"Scan-Delay", "300"}, {"Min-distance", "150"}});
}

// Adds the gun and 500 shells with a matching maximum, so Max minus Count later counts the shells
// spent.
std::vector<FBlock> Armed(std::vector<FBlock> Children)
{
    Children.push_back(MakeBlock("ADD", "Weapon", {{"Name", "gun"}}));
    Children.push_back(MakeBlock("ADD", "Ammo", {{"Name", "shell"}, {"Count", "500"}, {"Max", "500"}}));
    return Children;
}

void AddEnemy(FLevelBuilder& Builder, std::string Name, std::string Kind, std::string Behaviour,
              std::vector<FBlock> Parts)
{
    Builder.AddClass(FClassSpec{Name, "", VehicleKeys(std::move(Kind), std::move(Behaviour)),
                                VehicleChildren(20, std::move(Parts)), ""});
}

// A level of open floor with a wall block, every kind of enemy, cash, a
// gate and a lift, and the player in the top-left corner.
FLevelBuilder BuildBusyLevel()
{
    FLevelBuilder Builder;
    Builder.Grid(26, 44).PlayerStart(160, 96);
    // Columns 11 and 12, rows 14 to 16: a six-cell obstacle block.
    for (uint32_t Column = 11; Column <= 12; ++Column)
    {
        for (uint32_t Row = 14; Row <= 16; ++Row)
        {
            Builder.Terrain(Column, Row, ETerrainKind::Obstacle);
        }
    }
    AddStandardFxClasses(Builder);

    // The player's class talox is edited in place. It takes the vehicle motion keys but keeps its
    // own type, behaviour and box size, and it gets a thrust maximum of 30 rather than the
    // enemies' 20.
    FClassSpec* Player = Builder.FindClass("talox");
    for (FBlockProperty& Key : VehicleKeys("talox", "Player"))
    {
        if (Key.Key != "Sub-type" && Key.Key != "Behaviour" && Key.Key != "Bounding-box-size")
        {
            Player->Properties.push_back(Key);
        }
    }
    Player->Children = VehicleChildren(30, {});

    // The gun fires shell every 250 ms within a range of 450.
    Builder.AddClass(FClassSpec{"gun",
                                "",
                                {},
                                {MakeBlock("TYPE", "Weapon",
                                           {{"Ammo", "shell"},
                                            {"Delay", "250"},
                                            {"Fire-Range", "450"},
                                            {"Start-distance", "300"},
                                            {"Fire-altitude", "10"}})},
                                ""});
    // Each shell does 2 damage over a zone of 60 and goes off after 3000 ms.
    Builder.AddClass(
        FClassSpec{"shell",
                   "",
                   {{"Bounding-box-size", "4"},
                    {"Acceleration-step", "5"},
                    {"Decceleration-step", "0"},
                    {"Speed-max", "600"},
                    {"Elasticity", "0"},
                    {"Grip", "1"},
                    {"Turn-timeout", "0"},
                    {"Use-inertia", "0"},
                    {"Friction-factor", "1, 1"},
                    {"Friction-threshold", "0, 0"}},
                   {MakeBlock("TYPE", "Ammo", {{"Damage", "2"}, {"Damage-zone", "60"}, {"Damage-after", "3000"}}),
                    MakeBlock("Thrust", "", {{"Initial", "60"}, {"Min", "0"}, {"Max", "60"}}),
                    MakeBlock("Weight", "", {{"Initial", "1"}})},
                   ""});

    AddEnemy(Builder, "cop-seeker", "cop", "fixed seeker", Armed({SeekerBlock("Seeker", "600")}));
    AddEnemy(Builder, "jeep-tracker", "jeep", "fixed tracker", Armed({SeekerBlock("Tracker", "700")}));
    // The guardian's location is its own placement point, 900, 900.
    AddEnemy(Builder, "tank-guard", "tank", "fixed seeker guardian",
             Armed({SeekerBlock("Seeker", "500"),
                    MakeBlock("TYPE", "Guardian", {{"Location", "900, 900"}, {"Range", "400"}})}));
    AddEnemy(Builder, "walker-patrol", "walker", "patrol",
             {MakeBlock("TYPE", "Patrol", {{"Path-ID", "1"}, {"Scan-delay", "200"}})});
    AddEnemy(Builder, "roller-random", "roller", "random",
             {MakeBlock("TYPE", "Random", {{"Range", "300"}, {"Delay", "400"}})});
    AddEnemy(Builder, "spider-seeker", "spider", "fixed seeker", Armed({SeekerBlock("Seeker", "500")}));
    // The turret has no motion keys or thrust, only 40 energy and its own turn timeout.
    Builder.AddClass(FClassSpec{
        "gun-turret",
        "",
        {{"Sub-type", "turret"},
         {"GAF-name", "turret.gaf"},
         {"Bounding-box-size", "16"},
         {"Turret-turn-timeout", "60"}},
        Armed(
            {MakeBlock("Energy", "", {{"Initial", "40"}, {"Max", "40"}}),
             MakeBlock(
                 "TYPE", "Seeker",
                 {{"Vision-Angle", "360"}, {"Sensor-Range", "800"}, {"Scan-Delay", "200"}, {"Min-distance", "600"}})}),
        ""});
    AddItemClass(Builder, "cash-pile", {{"Add-Money", "100"}});
    AddDoorClass(Builder, "gate", false, {{"Active", "1"}, {"Delay", "300"}});
    AddDoorClass(Builder, "lift", true, {{"Active", "1"}, {"Present", "1"}, {"Delay", "0"}, {"Usage-count", "1"}});

    Builder.Place("cop-seeker", 700, 400);
    Builder.Place("jeep-tracker", 1200, 900);
    Builder.Place("tank-guard", 900, 900);
    Builder.Place("walker-patrol", 400, 700);
    Builder.Place("roller-random", 1000, 300);
    Builder.Place("spider-seeker", 450, 96);
    // Faces south, toward the route's downward leg along x = 160.
    Builder.Place("gun-turret", 160, 480, {{"Dir", "s"}});
    // The walker is placed on the first point of its path.
    Builder.PatrolPath(1, {{400, 700}, {800, 700}, {800, 1100}});
    // Both cash piles lie on the route, at its second and third waypoints.
    Builder.Place("cash-pile", 300, 96);
    Builder.Place("cash-pile", 300, 300);
    Builder.Place("gate", 500, 500);
    Builder.Place("lift", 640, 1000);
    return Builder;
}

// The player's way: along the top, down past the turret, over the cash and
// on to the lift, where it waits.
const std::vector<FVector2> PlayerRoute = {{160, 96},  {300, 96},  {300, 300}, {160, 300},
                                           {160, 600}, {640, 700}, {640, 1000}};

// Moves the craft 2.5 pixels per sub-step along the route.
void FollowScript(FMotionState& Motion, size_t& Waypoint)
{
    // Each call makes only one move, because the loop returns after its first pass. Once the route
    // is done the motion is left untouched. The route is about 1574 pixels long, so the player
    // reaches the lift after roughly 630 of the 4286 sub-steps and waits there.
    while (Waypoint < PlayerRoute.size())
    {
        const FVector2 Goal = PlayerRoute[Waypoint];
        const double X = static_cast<double>(Goal.X) - Motion.Position.X;
        const double Y = static_cast<double>(Goal.Y) - Motion.Position.Y;
        const double Length = std::sqrt(X * X + Y * Y);
        Motion.PrevPosition = Motion.Position;
        // Within one step's reach the craft snaps to the waypoint, and the next call heads for the
        // following one.
        if (Length <= 2.5)
        {
            Motion.Position = Goal;
            ++Waypoint;
        }
        else
        {
            Motion.Position = {static_cast<float>(Motion.Position.X + X / Length * 2.5),
                               static_cast<float>(Motion.Position.Y + Y / Length * 2.5)};
        }
        // The world position is recomputed from the screen position so the two stay in step.
        Motion.WorldPosition = ScreenToWorld(Motion.Position);
        // A zero vector gives NoDirection, which keeps the previous facing.
        const int Direction = DirectionOfScreenVector({static_cast<float>(X), static_cast<float>(Y)});
        Motion.Direction = Direction == NoDirection ? Motion.Direction : Direction;
        return;
    }
}

// Outcome of one scripted run; bBuilt stays false when setup failed.
struct FRunResult
{
    bool bBuilt = false;
    std::string Digest;
    float EnergyLost = 0.0f;
    uint64_t Pickups = 0;
    // Shells the enemies took from their stock.
    float EnemyShots = 0.0f;
    bool bBoardedLift = false;
    float EnemyTravel = 0.0f;
    // One bit for each activity value seen in any sub-step.
    uint32_t ActivityKinds = 0;
    uint64_t LiveObjects = 0;
    float Cash = 0.0f;
    // Class names of the placed objects gone by the end.
    std::vector<std::string> Removed;
    std::vector<float> EnemyEnergies;
};

// Hex of the raw float bits, so the digest compares values exactly rather than by printed
// rounding.
std::string Bits(float Value)
{
    return fmt::format("{:08x}", std::bit_cast<uint32_t>(Value));
}

std::string DigestOf(const FWorld& World, const std::vector<FObject>& Objects, const FMotionState& Motion,
                     const FPlayerState& Player)
{
    // Time, both generators' state and counter, and the counts of shots and effects head the text.
    // Each object then adds its placed index, position, energy and heading, each shot adds its
    // position, and the player adds energy, shield, cash and inertia.
    std::string Text =
        fmt::format("t{} r{:x},{:x} s{:x},{:x} a{} fx{} ", World.Time, World.Random.State, World.Random.Counter,
                    World.ShakeRandom.State, World.ShakeRandom.Counter, World.Ammo.size(), World.Fx.size());
    for (const FObject& Object : Objects)
    {
        Text += fmt::format("{}:{}{}{}{}|", Object.PlacedIndex, Bits(Object.Motion.WorldPosition.X),
                            Bits(Object.Motion.WorldPosition.Y), Bits(Object.Energy), Object.Motion.Heading);
    }
    for (const FAmmo& Shot : World.Ammo)
    {
        Text += Bits(Shot.Motion.Position.X) + Bits(Shot.Motion.Position.Y);
    }
    Text += Bits(Player.Energy) + Bits(Player.Shield) + Bits(Player.Cash) + Bits(Motion.Inertia.X);
    return Text;
}

FRunResult RunScenario()
{
    FRunResult Result;
    const FLevelBuilder Builder = BuildBusyLevel();
    const FResourceArchive Archive = Builder.Open();
    FLevel Level = Fixture::LoadBuiltLevel(Builder, Archive);
    const FTerrainCollision Collision = BuildCollision(Level);
    std::vector<FObject> Objects = BuildAllObjects(Level);
    // Without a start there is nothing to step; the result stays unbuilt, and the test's first
    // assertion fails.
    const std::optional<uint64_t> PlayerIndex = FindPlayerStart(Level);
    if (!PlayerIndex)
    {
        ADD_FAILURE() << "no player start";
        return Result;
    }
    // The world is built around the player's placed object; its weapon set is then copied into the
    // player state.
    auto World = BuildWorld(Level, Level.PlacedObjects[*PlayerIndex], Archive, Objects, false);
    auto Lifts = ParseLiftsAndGates(Level, Archive, Objects);
    auto PlayerProps = ParsePlacedMotionProperties(Level.PlacedObjects[*PlayerIndex]);
    if (!World || !Lifts || !PlayerProps)
    {
        // Only the parts that failed add their error text.
        ADD_FAILURE() << (World ? "" : World.error()) << (Lifts ? "" : Lifts.error())
                      << (PlayerProps ? "" : PlayerProps.error());
        return Result;
    }
    std::vector<FItem> Items = BuildItems(Level);
    FPlayerState Player = BuildPlayerState(Level.PlacedObjects[*PlayerIndex]);
    Player.Weapons = World->PlayerWeapons;
    FMotionState Motion = MakeMotionState(Level.PlacedObjects[*PlayerIndex], *PlayerProps);
    FMessageList Messages;
    FWorldStepper Stepper{Level,  Collision,    *World, Objects,      *Lifts,  Items,
                          Motion, *PlayerProps, Player, *PlayerIndex, Messages};

    // Start positions are taken before any step so that travel can be measured at the end.
    std::vector<FVector2> Starts;
    for (const FObject& Object : Objects)
    {
        Starts.push_back(Object.Motion.WorldPosition);
    }
    const float StartHealth = Player.Energy + Player.Shield;
    size_t Waypoint = 0;
    for (int32_t Spent = 0; Spent < ScriptMs; Spent += SubStepMs)
    {
        // The script moves the player before each sub-step, so the stepper sees the new position
        // in the same sub-step.
        FollowScript(Motion, Waypoint);
        Stepper.SubStep(SubStepMs);
        for (const FObject& Object : Objects)
        {
            if (Object.Mobile)
            {
                // The activity is masked to its low four bits, so the shift stays below 16.
                Result.ActivityKinds |= 1u << (Object.Mobile->Activity & 15u);
            }
        }
    }
    // Pairs start and end positions by index, bounded by both sizes. Only mobile objects add their
    // straight-line distance.
    for (size_t Index = 0; Index < Objects.size() && Index < Starts.size(); ++Index)
    {
        if (Objects[Index].Mobile)
        {
            const FVector2 A = Starts[Index];
            const FVector2 B = Objects[Index].Motion.WorldPosition;
            Result.EnemyTravel += std::sqrt((A.X - B.X) * (A.X - B.X) + (A.Y - B.Y) * (A.Y - B.Y));
        }
    }
    for (const FObject& Object : Objects)
    {
        // A turret's stock is counted first. A mobile object counts only when it has a seeker
        // part, so the patrol and random movers add nothing.
        const FAmmoEntry* Stock = Object.Turret                            ? &Object.Turret->Ammo
                                  : Object.Mobile && Object.Mobile->Seeker ? &Object.Mobile->Seeker->Ammo
                                                                           : nullptr;
        Result.EnemyShots += Stock != nullptr ? Stock->Max - Stock->Count : 0.0f;
    }
    Result.bBuilt = true;
    // The loss counts energy and shield together.
    Result.EnergyLost = StartHealth - (Player.Energy + Player.Shield);
    Result.Pickups = Stepper.Pickups;
    Result.bBoardedLift = Stepper.BoardedLift != nullptr;
    Result.LiveObjects = Objects.size();
    Result.Digest = DigestOf(*World, Objects, Motion, Player);
    Result.Cash = Player.Cash;
    // Removed placed objects are listed in placed order.
    for (size_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        if (Level.PlacedObjects[Index].bRemoved)
        {
            Result.Removed.push_back(Level.PlacedObjects[Index].ClassName);
        }
    }
    // Energies in object order for every mobile object and turret, matching the seven-entry list
    // the test expects.
    for (const FObject& Object : Objects)
    {
        if (Object.Mobile || Object.Turret)
        {
            Result.EnemyEnergies.push_back(Object.Energy);
        }
    }
    return Result;
}
} // namespace

TEST(WorldHeadless, AMinuteOfPlayBehavesAndRepeatsExactly)
{
    const FRunResult First = RunScenario();
    ASSERT_TRUE(First.bBuilt);
    // Together the enemies must end more than 500 pixels from where they started.
    EXPECT_GT(First.EnemyTravel, 500.0f);
    // Seekers, trackers, random movers and patrollers all acted.
    EXPECT_EQ(First.ActivityKinds & 0x1016u, 0x1016u) << std::hex << First.ActivityKinds;
    EXPECT_GT(First.EnemyShots, 0.0f);
    EXPECT_GT(First.EnergyLost, 0.0f);
    // The route passes over both cash piles.
    EXPECT_EQ(First.Pickups, 2u);
    EXPECT_TRUE(First.bBoardedLift);
    // Who is gone: the two cash piles the route passes over, each worth its
    // "Add-Money" of 100. The player never fires, so every enemy ends with its
    // class energy, 30 for the vehicles and 40 for the turret, but for the
    // jeep tracker: chasing the player down the bottom row it runs into the
    // blast of a turret shell that flew past the player.
    EXPECT_EQ(First.Cash, 200.0f);
    EXPECT_EQ(First.Removed, (std::vector<std::string>{"cash-pile", "cash-pile"}));
    EXPECT_THAT(First.EnemyEnergies,
                testing::Pointwise(testing::FloatEq(), std::vector<float>{30.0f, 30.0f - 49.0f / 15.0f, 30.0f, 30.0f,
                                                                          30.0f, 30.0f, 40.0f}));

    // A second run from scratch must reproduce the first digest exactly.
    const FRunResult Second = RunScenario();
    EXPECT_EQ(First.Digest, Second.Digest);
}
