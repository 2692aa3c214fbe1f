/*
 * Checks that a level saved from a session and started again from that saved text comes back in
 * the same state. EveryKindLevel builds a level through the builder. Each test starts that level
 * with no saved text, changes its runtime state as play would, and writes it with
 * SaveSessionLevel. It then starts the level again from the same archive plus the saved text and
 * compares the two states. The first test also checks that saving the restarted level gives
 * identical text, and the second that carried keys return to the player.
 */
#include "Profile/Sessions/LevelText/SessionRoundTrip.h"
#include "Support/BlockTextBuilder.h"
#include "Support/LevelBuilder.h"
#include "Support/World/WorldBuildFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

using Fixture::FSessionLevelState;
using Fixture::MakeBlock;

namespace
{
// A level with something of every kind a session keeps: a patrolling tank,
// a turret, a lift, a gate, a key, a timed code part, cash and a crate.
Fixture::FLevelBuilder EveryKindLevel()
{
    Fixture::FLevelBuilder Builder;
    Builder.Grid(12, 10);
    Fixture::AddDoorClass(
        Builder, "lift", true,
        {{"Present", "1"}, {"Active", "1"}, {"Usage-count", "2"}, {"Delay", "400"}, {"3do-file", "t1c2"}});
    Fixture::AddDoorClass(Builder, "gate", false, {{"Active", "1"}, {"Id", "1"}, {"Delay", "300"}});
    Fixture::AddItemClass(Builder, "red-key", {}, {{"Id", "1"}});
    Fixture::AddItemClass(
        Builder, "code-part", {{"Has-timeout", "1"}, {"Timeout", "9000"}},
        {{"Id", "2"}, {"Is-Code", "1"}, {"Code-Part-Id", "1"}, {"Code-Part-Count", "2"}, {"Code-String", "42"}});
    // Tank and turret get the same weight, thrust and shield blocks and the same motion
    // properties. FindClass's result is dereferenced unchecked, so both classes must already exist
    // in a fresh builder.
    for (const char* Mobile : {"tank", "turret"})
    {
        Fixture::FClassSpec* Class = Builder.FindClass(Mobile);
        Class->Children.push_back(MakeBlock("Weight", "", {{"Initial", "5"}}));
        Class->Children.push_back(MakeBlock("Thrust", "", {{"Initial", "1"}, {"Min", "-2"}, {"Max", "6"}}));
        Class->Children.push_back(MakeBlock("Shield", "", {{"Initial", "10"}, {"Max", "10"}}));
        Class->Properties.push_back({"Turn-timeout", "40"});
        Class->Properties.push_back({"Friction-factor", "0.9, 0.9"});
        Class->Properties.push_back({"Friction-threshold", "0.01, 0.01"});
        Class->Properties.push_back({"Acceleration-step", "0.5"});
        Class->Properties.push_back({"Decceleration-step", "0.25"});
        Class->Properties.push_back({"Elasticity", "0.8"});
        Class->Properties.push_back({"Grip", "0.95"});
        Class->Properties.push_back({"Speed-max", "30"});
        Class->Properties.push_back({"Use-inertia", "1"});
    }
    // Path 1 has two points, and the tank's Patrol block names it by Path-ID 1, starting at the
    // path's first point (320, 96).
    Builder.PatrolPath(1, {{320, 96}, {448, 96}});
    Builder.Place(Fixture::FObjectSpec{"tank", "320, 96", {}, {}, {MakeBlock("TYPE", "Patrol", {{"Path-ID", "1"}})}});
    Builder.Place("turret", 200, 160, {{"Dir", "e_1"}});
    Builder.Place("lift", 512, 224);
    Builder.Place("gate", 384, 160);
    Builder.Place("red-key", 256, 64);
    Builder.Place("code-part", 300, 250);
    Builder.Place("cash", 100, 200);
    Builder.Place("crate", 600, 40);
    return Builder;
}

} // namespace

TEST(SessionRoundTrip, APlayedLevelStartsAgainAsItWasSaved)
{
    const Fixture::FLevelBuilder Builder = EveryKindLevel();
    const FResourceArchive Archive = Builder.Open();
    // No saved text here, so Carried stays empty and no items return to the inventory.
    auto Played = Fixture::StartSessionLevel(Archive, Builder.LevelPath());
    ASSERT_TRUE(Played);
    // Without a player start, StartSessionLevel returns before it fills Player and Motion, so the
    // motion checks below would mean nothing.
    ASSERT_TRUE(Played->PlayerIndex);

    // Play: the craft moved and was hit, the tank and the turret were
    // damaged, the crate destroyed, the cash, the key and the code part
    // taken, the gate opened and the lift used once.
    Played->Motion.Position = {150.0f, 80.0f};
    Played->Motion.Direction = 6;
    Played->Motion.Heading = 13;
    Played->Motion.TargetHeading = 15;
    Played->Motion.Inertia = {0.5f, -0.25f};
    Played->Player.Energy = 55.0f;
    Played->Player.Shield = 7.0f;
    Fixture::TakeItem(*Played, "red-key");
    Fixture::TakeItem(*Played, "code-part", 4000);
    // bRemoved is set on the placed objects themselves, and VisibleObjects is later compared
    // across the round trip.
    Played->Level.PlacedObjects[*Fixture::FindPlaced(Played->Level, "cash")].bRemoved = true;
    Played->Level.PlacedObjects[*Fixture::FindPlaced(Played->Level, "crate")].bRemoved = true;
    const uint64_t TankIndex = *Fixture::FindPlaced(Played->Level, "tank");
    const uint64_t TurretIndex = *Fixture::FindPlaced(Played->Level, "turret");
    ASSERT_TRUE(Fixture::ObjectOf(*Played, TankIndex) && Fixture::ObjectOf(*Played, TurretIndex));
    // Runtime objects are matched to placed ones by PlacedIndex. Only the tank's energy (12) and
    // the turret's shield (2.5) change, so the save must carry per-object values beyond the placed
    // defaults.
    for (FObject& Object : Played->Objects)
    {
        if (Object.PlacedIndex == TankIndex)
        {
            Object.Energy = 12.0f;
        }
        if (Object.PlacedIndex == TurretIndex)
        {
            Object.Shield = 2.5f;
        }
    }
    // The lift keeps one use and is closed, while the gate is forced open and held open. Each kind
    // has a different flag state to survive the round trip.
    for (FLiftGate& Door : Played->LiftsAndGates)
    {
        if (Door.bLift)
        {
            Door.UsageCount = 1;
            Door.Flags &= ~FLiftGate::Open;
        }
        else
        {
            Door.Flags |= FLiftGate::Open | FLiftGate::StayOpen;
        }
    }

    const std::string Saved = Fixture::SaveSessionLevel(*Played);
    // Runtime values are written tab-separated with three decimals: 12.0 becomes "12.000" and 2.5
    // becomes "2.500".
    EXPECT_THAT(Saved, testing::HasSubstr("\tEnergy\t= 12.000\n"));
    EXPECT_THAT(Saved, testing::HasSubstr("\tShield\t= 2.500\n"));
    auto Restarted = Fixture::StartSessionLevel(Archive, Builder.LevelPath(), Saved);
    ASSERT_TRUE(Restarted);
    ASSERT_TRUE(Restarted->PlayerIndex);

    EXPECT_EQ(Restarted->Motion.Position, Played->Motion.Position);
    EXPECT_EQ(Restarted->Motion.Direction, 6);
    EXPECT_EQ(Restarted->Motion.Heading, 13);
    EXPECT_EQ(Restarted->Motion.TargetHeading, 15);
    EXPECT_EQ(Restarted->Motion.Inertia, Played->Motion.Inertia);
    EXPECT_EQ(Restarted->Player.Energy, 55.0f);
    EXPECT_EQ(Restarted->Player.Shield, 7.0f);
    Fixture::ExpectSameInventory(Restarted->Player.Inventory, Played->Player.Inventory);
    EXPECT_EQ(Fixture::VisibleObjects(*Restarted), Fixture::VisibleObjects(*Played));
    EXPECT_EQ(Fixture::DoorStates(*Restarted), Fixture::DoorStates(*Played));
    // SaveSessionLevel writes DifficultyLevel 1 by default, so the restarted level reports 1.
    EXPECT_EQ(Restarted->Level.Difficulty, std::optional(1));

    // Saved again at once, the level gives the same text.
    EXPECT_EQ(Fixture::SaveSessionLevel(*Restarted), Saved);
}

// Keys are taken red then blue. StartSessionLevel rebuilds the inventory by walking the carried
// list from the end, so the HAVE lines appear blue-key then red-key, closing the block.
TEST(SessionRoundTrip, TwoCarriedKeysComeBackToThePlayer)
{
    Fixture::FLevelBuilder Builder;
    Fixture::AddItemClass(Builder, "red-key", {}, {{"Id", "1"}});
    Fixture::AddItemClass(Builder, "blue-key", {}, {{"Id", "2"}});
    Builder.Place("red-key", 200, 40);
    Builder.Place("blue-key", 250, 100);
    const FResourceArchive Archive = Builder.Open();
    auto Played = Fixture::StartSessionLevel(Archive, Builder.LevelPath());
    ASSERT_TRUE(Played);
    Fixture::TakeItem(*Played, "red-key");
    Fixture::TakeItem(*Played, "blue-key");

    const std::string Saved = Fixture::SaveSessionLevel(*Played);
    EXPECT_THAT(Saved, testing::HasSubstr("\tHAVE blue-key\n\tHAVE red-key\n]\n"));
    auto Restarted = Fixture::StartSessionLevel(Archive, Builder.LevelPath(), Saved);
    ASSERT_TRUE(Restarted);
    // Carried is only filled when saved text is given, and it is indexed by the player's placed
    // index. Both keys must be attached to the player there.
    ASSERT_EQ(Restarted->Carried[*Restarted->PlayerIndex].size(), 2u);
    for (const uint64_t Index : Restarted->Carried[*Restarted->PlayerIndex])
    {
        // A carried item's placed object stays removed, so it is not visible in the level while it
        // sits in the inventory.
        EXPECT_TRUE(Restarted->Level.PlacedObjects[Index].bRemoved);
    }
    Fixture::ExpectSameInventory(Restarted->Player.Inventory, Played->Player.Inventory);
    EXPECT_EQ(Fixture::VisibleObjects(*Restarted), Fixture::VisibleObjects(*Played));
}
