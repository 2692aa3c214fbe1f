/*
 * Tests death handling: the layout given by DropOffset, the HAVE and RANDOM lines read by
 * ParseDropList, and OnObjectDestroyed. FDeathWorld pairs one placed level object with its runtime
 * object, which is worth 250 and has one "boom" explosion, plus a single player view. Destroy
 * builds a fresh FDeathsContext over those members and reports whether the object was removed.
 * Tests then read cash, messages, effects, drops and the enemy count back from the fixture.
 */
#include "Game/Combat/Deaths.h"

#include "Core/Random.h"
#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Support/World/WorldFixtures.h"

#include <gtest/gtest.h>

namespace
{
// The fractional position shows that drops land on whole numbers: 100.7 and 200.2 become 100 and
// 200.
FPlacedObject PlacedWith(std::vector<FBlockProperty> Properties, float X = 100.7f, float Y = 200.2f)
{
    FPlacedObject Placed;
    Placed.ClassName = "crate";
    Placed.X = X;
    Placed.Y = Y;
    Placed.Class.Properties = std::move(Properties);
    return Placed;
}

// One placed object with its runtime object, and a first player.
struct FDeathWorld
{
    FWorld World;
    FLevel Level = Fixture::WorldLevel();
    std::vector<FObject> Objects;
    std::vector<FDropRequest> Drops;
    FMessageList Messages;
    Fixture::FTestPlayer Player{{0.0f, 0.0f}, 99};
    FPlayerView View = Player.View();
    // With five enemies left, one death cannot trigger the last-enemy bonus unless a test lowers
    // this.
    uint32_t LiveEnemies = 5;

    // "tank" is a subtype that pays its reward; the tests show that "crate" does not.
    FDeathWorld(FPlacedObject Placed, std::string SubType = "tank")
    {
        Placed.SubType = std::move(SubType);
        Level.PlacedObjects.push_back(std::move(Placed));
        FObject Object;
        Object.Motion.Position = {320.6f, 160.2f};
        Object.Reward = 250.0f;
        Object.bHit = 1;
        Object.Explosions = {{"boom", 40.0f, 64.0f}};
        Objects.push_back(Object);
        World.FxClasses.push_back(Fixture::SyntheticFxClass("boom", 6));
    }

    bool Destroy()
    {
        FDeathsContext Context{Level, World, Drops, Objects, LiveEnemies, &View, Messages};
        return OnObjectDestroyed(Context, Objects[0]);
    }
};
} // namespace

TEST(Deaths, DropOffsetsWidenAndCycleRows)
{
    // Side pairs sit 10 further out each time, from 32 to 82, and cycle through rows 0, −10 and
    // +10; rows −10 and +10 reuse their centre, row 0 does not.
    const std::pair<int32_t, int32_t> Expected[] = {{0, 0},     {-32, 0},  {32, 0},  {0, -10}, {-42, -10}, {42, -10},
                                                    {0, 10},    {-52, 10}, {52, 10}, {-62, 0}, {62, 0},    {0, -10},
                                                    {-72, -10}, {72, -10}, {0, 10},  {-82, 10}};
    for (uint32_t Index = 0; Index < std::size(Expected); ++Index)
    {
        EXPECT_EQ(DropOffset(Index), Expected[Index]) << Index;
    }
}

TEST(Deaths, HaveLinesDropLastLineFirst)
{
    FRandom Random;
    std::vector<FDropRequest> Drops;
    // The keyword is matched in either case, with a space or tab before the name; the bare "HAVE"
    // and the Energy line yield nothing.
    ParseDropList(Random, PlacedWith({{"HAVE a", ""}, {"Energy", "3"}, {"have\tb", ""}, {"HAVE c", ""}, {"HAVE", ""}}),
                  Drops);
    ASSERT_EQ(Drops.size(), 3u);
    // The last line takes offset 0, the one before it takes offset 1 (100 − 32 = 68), and the
    // first takes offset 2 (132); no random draw is made.
    EXPECT_EQ(Drops[0].Name, "c");
    EXPECT_EQ(Drops[0].X, 100.0f);
    EXPECT_EQ(Drops[0].Y, 200.0f);
    EXPECT_EQ(Drops[1].Name, "b");
    EXPECT_EQ(Drops[1].X, 68.0f);
    EXPECT_EQ(Drops[2].Name, "a");
    EXPECT_EQ(Drops[2].X, 132.0f);
    EXPECT_EQ(Random.Counter, FRandom().Counter);
}

TEST(Deaths, RandomLinesDrawOnceEach)
{
    FRandom Random;
    std::vector<FDropRequest> Drops;
    ParseDropList(Random,
                  PlacedWith({{"RANDOM never 0 5", ""},
                              {"RANDOM always 1 1", ""},
                              {"RANDOM zero 1 0", ""},
                              {"RANDOM bad x 4", ""},
                              {"RANDOM huge -2147483648 -2147483648", ""}}),
                  Drops);
    FRandom Expected;
    // Four of the five lines draw once; the line whose number fails to parse draws nothing and
    // drops nothing.
    for (int Draw = 0; Draw < 4; ++Draw)
    {
        Expected.Next();
    }
    EXPECT_EQ(Random.Counter, Expected.Counter);
    ASSERT_EQ(Drops.size(), 3u);
    EXPECT_EQ(Drops[0].Name, "huge");
    EXPECT_EQ(Drops[1].Name, "zero");
    EXPECT_EQ(Drops[2].Name, "always");
    EXPECT_EQ(Drops[2].X, 132.0f);
}

TEST(Deaths, TwoPiecesDieTwiceAndPayTwice)
{
    // The child Energy block gives the base piece its 40 energy after the first death.
    FPlacedObject Placed = PlacedWith({{"Two-pieces", "1"}, {"HAVE cash", ""}});
    Placed.Class.Children.push_back(Fixture::MakeBlock("Energy", "", {{"Initial", "40"}}));
    FDeathWorld Death(std::move(Placed));
    // The first death keeps the object as its base, clears bHit, pays 250 and shows messages at
    // (320, 160), truncated from the object's position, and at (288, 128), 32 up and left.
    EXPECT_FALSE(Death.Destroy());
    const FPlacedObject& After = Death.Level.PlacedObjects[0];
    EXPECT_TRUE(After.bOnlyBase);
    EXPECT_FALSE(After.bRemoved);
    EXPECT_EQ(Death.Objects[0].Energy, 40.0f);
    EXPECT_FALSE(Death.Objects[0].bHit);
    EXPECT_EQ(Death.Player.State.Cash, 250.0f);
    EXPECT_EQ(Death.World.Fx.size(), 1u);
    EXPECT_TRUE(Death.Drops.empty());
    EXPECT_TRUE(Death.Messages.HasMessageAt(320, 160));
    EXPECT_TRUE(Death.Messages.HasMessageAt(288, 128));

    Death.Objects[0].Energy = 0.0f;
    Death.Objects[0].bHit = 1;
    // The second death removes it, pays again (500 in all) and drops the HAVE item.
    EXPECT_TRUE(Death.Destroy());
    EXPECT_TRUE(Death.Level.PlacedObjects[0].bRemoved);
    EXPECT_EQ(Death.Player.State.Cash, 500.0f);
    EXPECT_EQ(Death.Player.State.MoneyEarned, 500.0f);
    EXPECT_EQ(Death.World.Fx.size(), 2u);
    ASSERT_EQ(Death.Drops.size(), 1u);
    EXPECT_EQ(Death.Drops[0].Name, "cash");
}

TEST(Deaths, OnlyRewardKindsPay)
{
    FDeathWorld Death(PlacedWith({}), "crate");
    EXPECT_TRUE(Death.Destroy());
    EXPECT_EQ(Death.Player.State.Cash, 0.0f);
    EXPECT_EQ(Death.Messages.Count(), 0u);

    FDeathWorld Alive(PlacedWith({}));
    // An object with energy left is not destroyed and stays in the level.
    Alive.Objects[0].Energy = 1.0f;
    EXPECT_FALSE(Alive.Destroy());
    EXPECT_FALSE(Alive.Level.PlacedObjects[0].bRemoved);
}

TEST(Deaths, TheLastEnemyPaysTheBonus)
{
    FDeathWorld Death(PlacedWith({}), "crate");
    // The turret marks it as an enemy; as a crate it pays no reward of its own, so its Cash is the
    // bonus alone.
    Death.Objects[0].Turret.emplace();
    Death.LiveEnemies = 1;
    EXPECT_TRUE(Death.Destroy());
    EXPECT_EQ(Death.LiveEnemies, 0u);
    EXPECT_EQ(Death.Player.State.Cash, LastEnemyBonus);
    ASSERT_TRUE(Death.Messages.HasMessageAt(70, 138));
    EXPECT_NE(Death.Messages.Slots[0].Message.Text.find("Ace"), std::string::npos);
    EXPECT_NE(Death.Messages.Slots[0].Message.Text.find("+100000 $"), std::string::npos);
}
