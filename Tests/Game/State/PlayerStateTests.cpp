/*
 * Covers the player craft's state: its field defaults, and how BuildPlayerState reads energy,
 * shield, weight, absorption and ammo from a placed player's class keys and children. It also
 * covers how FindPlayerStart picks among placed "Player" entries by tile row, then tile column,
 * then index.
 */
#include "Game/State/PlayerState.h"
#include "Support/BlockTextBuilder.h"
#include "Support/World/MotionFixtures.h"

#include <gtest/gtest.h>

namespace
{
using Fixture::MakeBlock;

// A placed player of class talox whose class holds only the given keys and children, so each test
// controls every input.
FPlacedObject PlayerWith(std::vector<FBlockProperty> Properties, std::vector<FBlock> Children)
{
    FPlacedObject Placed;
    Placed.ClassName = "talox";
    Placed.Behaviour = "Player";
    Placed.Class.Properties = std::move(Properties);
    Placed.Class.Children = std::move(Children);
    return Placed;
}

TEST(PlayerState, DefaultsOfANewCraft)
{
    const FPlayerState State;
    EXPECT_EQ(State.Weight, 1.0f);
    EXPECT_EQ(State.ShieldUpRatio, 1.0f);
    EXPECT_EQ(State.Weapons.Slot, 1u);
    EXPECT_TRUE(State.Weapons.Slots.empty());
    EXPECT_EQ(State.Weapons.Current.ClassIndex, 0u);
    EXPECT_EQ(State.Energy, 0.0f);
    EXPECT_FALSE(State.Surprise.JammedWeapon);
    EXPECT_TRUE(State.Ammo.empty());
}

TEST(PlayerState, BuiltFromTheClass)
{
    // Child block names match regardless of case ("energy"). Only ADD blocks named exactly "Ammo"
    // add ammo, so the lowercase "ammo" entry is dropped.
    const FPlayerState State = BuildPlayerState(
        PlayerWith({{"Shield-up-step", "0.3"}, {"Shield", "12"}},
                   {MakeBlock("energy", "", {{"Initial", "90"}, {"Max", "120"}}),
                    MakeBlock("Shield", "", {{"Initial", "20"}, {"Max", "50"}, {"Min", "-5"}}),
                    MakeBlock("Weight", "", {{"Initial", "14"}}),
                    MakeBlock("TYPE", "Absorption", {{"Class-name", "ROCKET"}, {"Coeff", "0.5"}}),
                    MakeBlock("ADD", "Ammo", {{"Name", "Laser-Bolt"}, {"Count", "30"}, {"Max", "99"}}),
                    MakeBlock("ADD", "ammo", {{"Name", "ignored"}}), MakeBlock("ADD", "Ammo", {{"Name", "Mine"}})}));
    EXPECT_EQ(State.Energy, 90.0f);
    EXPECT_EQ(State.EnergyMax, 120.0f);
    // The plain "Shield" key of a saved level replaces the child's Initial.
    EXPECT_EQ(State.Shield, 12.0f);
    EXPECT_EQ(State.ShieldMax, 50.0f);
    EXPECT_EQ(State.ShieldMin, -5.0f);
    EXPECT_EQ(State.Weight, 14.0f);
    EXPECT_FLOAT_EQ(State.ShieldUpStep, 0.3f);
    EXPECT_EQ(State.ShieldUpRatio, 1.0f);
    ASSERT_EQ(State.Absorption.size(), 1u);
    // Absorption names are lowercased, while ammo names keep their case.
    EXPECT_EQ(State.Absorption[0].ClassName, "rocket");
    ASSERT_EQ(State.Ammo.size(), 2u);
    EXPECT_EQ(State.Ammo[0].Name, "Laser-Bolt");
    EXPECT_EQ(State.Ammo[0].Count, 30.0f);
    EXPECT_EQ(State.Ammo[0].Max, 99.0f);
    EXPECT_EQ(State.Ammo[1].Name, "Mine");
    // An ammo entry without Count starts at 0.
    EXPECT_EQ(State.Ammo[1].Count, 0.0f);
}

TEST(PlayerState, MissingWeightOrEnergyMaximum)
{
    // A missing weight, or one of 0, falls back to 1. An energy with no Max leaves EnergyMax at 0.
    EXPECT_EQ(BuildPlayerState(PlayerWith({}, {})).Weight, 1.0f);
    EXPECT_EQ(BuildPlayerState(PlayerWith({}, {MakeBlock("Weight", "", {{"Initial", "0"}})})).Weight, 1.0f);
    const FPlayerState NoMax = BuildPlayerState(PlayerWith({}, {MakeBlock("Energy", "", {{"Initial", "50"}})}));
    EXPECT_EQ(NoMax.Energy, 50.0f);
    EXPECT_EQ(NoMax.EnergyMax, 0.0f);
}

// Builds a level from bare placed entries given as x, y, behaviour and removed flag, with no
// classes behind them.
FLevel LevelWithPlayers(std::vector<std::tuple<float, float, std::string, bool>> Objects)
{
    FLevel Level;
    for (const auto& [X, Y, Behaviour, bRemoved] : Objects)
    {
        FPlacedObject Placed;
        Placed.X = X;
        Placed.Y = Y;
        Placed.Behaviour = Behaviour;
        Placed.bRemoved = bRemoved;
        Level.PlacedObjects.push_back(Placed);
    }
    return Level;
}

TEST(FindPlayerStart, TopRowThenLeftColumnThenIndex)
{
    // Tiles (3, 5) and (7, 4): the row wins over the column.
    EXPECT_EQ(FindPlayerStart(LevelWithPlayers(
                  {{3 * 64 + 10, 5 * 32 + 5, "Player", false}, {7 * 64 + 10, 4 * 32 + 5, "Player", false}})),
              1u);
    // Both are on row 4. 3 * 64 + 63.9 is still in column 3, left of column 7, so index 1 wins.
    EXPECT_EQ(FindPlayerStart(LevelWithPlayers(
                  {{7 * 64, 4 * 32, "Player", false}, {3 * 64 + 63.9f, 4 * 32 + 31.9f, "Player", false}})),
              1u);
    // (70, 40) and (100, 50) both fall in column 1, row 1, so the lower index 0 wins.
    EXPECT_EQ(FindPlayerStart(LevelWithPlayers({{70, 40, "Player", false}, {100, 50, "Player", false}})), 0u);
    // The removed entry and the lowercase "player" behaviour are skipped, leaving index 1 despite
    // its larger coordinates.
    EXPECT_EQ(FindPlayerStart(
                  LevelWithPlayers({{10, 10, "Player", true}, {500, 500, "Player", false}, {20, 20, "player", false}})),
              1u);
    // No matching entry, or no entries at all, gives no start.
    EXPECT_FALSE(FindPlayerStart(LevelWithPlayers({{10, 10, "player", false}})));
    EXPECT_FALSE(FindPlayerStart(FLevel{}));
}

TEST(FindPlayerStart, DefaultBuiltLevelStartsAtThePlayer)
{
    Fixture::FLevelBuilder Builder;
    // Placing a tank leaves the builder's own start, entry 0, as the choice.
    Builder.Place("tank", 30, 20);
    EXPECT_EQ(FindPlayerStart(Fixture::LoadBuiltLevel(Builder)), 0u);
    // A start on a higher tile row wins over the builder's own start.
    Builder.Place("talox", 600, 20);
    EXPECT_EQ(FindPlayerStart(Fixture::LoadBuiltLevel(Builder)), 2u);
    // Letter case matters: a "player" behaviour is no start.
    Builder.SetClassProperty("talox", "Behaviour", "player");
    EXPECT_FALSE(FindPlayerStart(Fixture::LoadBuiltLevel(Builder)));
}
} // namespace
