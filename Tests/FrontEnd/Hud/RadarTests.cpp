// Radar dots for the objects of a level around the player.

#include "FrontEnd/Hud/Radar.h"
#include "Game/Level/Level.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Support/LevelBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Fractional player coordinates check how the offsets are rounded.
constexpr float PlayerX = 1000.5f;
constexpr float PlayerY = 2000.25f;
// The index of the player's placed object that SetUp adds first.
constexpr uint64_t PlayerIndex = 0;

FPlacedObject Placed(std::string Kind, float X, float Y)
{
    FPlacedObject Object;
    Object.SubType = std::move(Kind);
    Object.X = X;
    Object.Y = Y;
    return Object;
}

// An item whose class has a TYPE child named TypeName; the radar goes by that name, as the Key,
// key and Code cases show.
FPlacedObject Item(float X, float Y, std::string_view TypeName)
{
    FPlacedObject Object = Placed("item", X, Y);
    FBlock Type;
    Type.Keyword = "TYPE";
    Type.Name = std::string(TypeName);
    Object.Class.Children.push_back(Type);
    return Object;
}

// A runtime object that stands for the placed object at Index, at its own position.
FObject Runtime(uint64_t Index, float X, float Y)
{
    FObject Object;
    Object.PlacedIndex = Index;
    Object.Motion.Position = {X, Y};
    return Object;
}

class Radar : public ::testing::Test
{
protected:
    // The player's placed object stands elsewhere: its dot follows the
    // position handed in.
    void SetUp() override { Level.PlacedObjects.push_back(Placed("player", 0, 0)); }

    // Returns the new object's placed index, which Runtime can then refer to.
    size_t Add(FPlacedObject Object)
    {
        Level.PlacedObjects.push_back(std::move(Object));
        return Level.PlacedObjects.size() - 1;
    }

    std::vector<FRadarBlip> Collect() { return CollectRadarBlips(Level, Objects, PlayerX, PlayerY, PlayerIndex); }

    FLevel Level;
    std::vector<FObject> Objects;
};

TEST_F(Radar, DotsAreScaledAroundThePlayer)
{
    Add(Placed("tank", PlayerX - 33, PlayerY));
    Add(Placed("tank", PlayerX + 33, PlayerY + 64));
    Add(Placed("lift", PlayerX - 320, PlayerY - 31.9f));
    Add(Item(PlayerX + 100, PlayerY, "Key"));
    // The player's dot is at (72, 421); the others match offsets divided by 32 and cut toward
    // zero: -33 gives -1, +64 gives +2, -320 gives -10, -31.9 gives 0 (so not floored) and +100
    // gives 3.
    EXPECT_THAT(Collect(), ::testing::ElementsAre(
                               FRadarBlip{72, 421, ERadarBlipKind::Player}, FRadarBlip{71, 421, ERadarBlipKind::Other},
                               FRadarBlip{73, 423, ERadarBlipKind::Other}, FRadarBlip{62, 421, ERadarBlipKind::Lift},
                               FRadarBlip{75, 421, ERadarBlipKind::Key}));
}

TEST_F(Radar, OnlyObjectsWithinReachShow)
{
    struct FCase
    {
        float Dx, Dy;
        bool bShown;
    };
    // 960 level pixels at most, straight or diagonal.
    const FCase Cases[] = {
        {959.5f, 0, true}, {960, 0, false},  {-959.5f, 0, true}, {0, 959.5f, true},
        {0, -960, false},  {700, 650, true}, {700, 700, false},
    };
    for (const FCase& Case : Cases)
    {
        Level.PlacedObjects.resize(1);
        Add(Placed("tank", PlayerX + Case.Dx, PlayerY + Case.Dy));
        EXPECT_EQ(Collect().size(), Case.bShown ? 2u : 1u) << Case.Dx << ", " << Case.Dy;
    }
}

TEST_F(Radar, KindsItemsAndSpentObjects)
{
    struct FCase
    {
        FPlacedObject Object;
        bool bShown;
    };
    FPlacedObject Removed = Placed("tank", PlayerX, PlayerY);
    Removed.bRemoved = true;
    // Kinds are matched with case: "Ammo" shows while "ammo" does not, and of items only a TYPE of
    // "Key" shows, not "key", "Code" or none.
    const std::vector<FCase> Cases = {
        {Placed("ammo", PlayerX, PlayerY), false},
        {Placed("fx", PlayerX, PlayerY), false},
        {Placed("gate", PlayerX, PlayerY), false},
        {Placed("thing", PlayerX, PlayerY), false},
        {Placed("Ammo", PlayerX, PlayerY), true},
        {Placed("item", PlayerX, PlayerY), false},
        {Item(PlayerX, PlayerY, "key"), false},
        {Item(PlayerX, PlayerY, "Code"), false},
        {Removed, false},
    };
    for (const FCase& Case : Cases)
    {
        Level.PlacedObjects.resize(1);
        Add(Case.Object);
        EXPECT_EQ(Collect().size(), Case.bShown ? 2u : 1u) << Case.Object.SubType;
    }
}

TEST_F(Radar, RuntimeObjectsMoveOrHideTheirDots)
{
    const size_t Tank = Add(Placed("tank", PlayerX, PlayerY));
    const size_t Mine = Add(Placed("mine", PlayerX, PlayerY));
    // The first runtime copy of the tank would be out past 500; the later one at (+64, -64) gives
    // the dot (74, 419).
    Objects.push_back(Runtime(Tank, PlayerX + 500, PlayerY));
    // A later object with the same placed index wins.
    Objects.push_back(Runtime(Tank, PlayerX + 64, PlayerY - 64));
    Objects.push_back(Runtime(Mine, PlayerX, PlayerY));
    // An inactive runtime object hides the dot of its placed object, even though the mine stands
    // in reach.
    Objects.back().bInactive = 1;
    // Objects that name no placed object are passed over.
    Objects.push_back(Runtime(99, PlayerX, PlayerY));
    EXPECT_THAT(Collect(), ::testing::ElementsAre(FRadarBlip{72, 421, ERadarBlipKind::Player},
                                                  FRadarBlip{74, 419, ERadarBlipKind::Other}));
}

TEST(RadarOfABuiltLevel, ShowsEnemiesKeysLiftsAndThePlayer)
{
    Fixture::FLevelBuilder Builder;
    // The player starts at (640, 640), and the call below puts it at (672, 640).
    Builder.Grid(40, 60).PlayerStart(640, 640);
    FBlock KeyType;
    KeyType.Keyword = "TYPE";
    KeyType.Name = "Key";
    Builder.FindClass("key")->Children.push_back(KeyType);
    Builder.AddClass({"lift", "", {{"Sub-type", "lift"}, {"GAF-name", "lift.gaf"}, {"Bounding-box-size", "20"}}});
    Builder.Place("tank", 800, 640);
    Builder.Place("key", 600, 700);
    Builder.Place("cash", 700, 640);
    Builder.Place("crate", 660, 660);
    Builder.Place("lift", 640, 400);
    Builder.Place("tank", 1660, 640);
    const FResourceArchive Archive = Builder.Open();
    const auto Level = LoadLevel(Archive, Builder.LevelPath());
    ASSERT_TRUE(Level) << Level.error();
    const std::vector<FObject> Objects = BuildAllObjects(*Level);
    const auto Player = FindPlayerStart(*Level);
    ASSERT_TRUE(Player);
    // The craft has flown 32 pixels right of its start.
    EXPECT_THAT(
        CollectRadarBlips(*Level, Objects, 672, 640, *Player),
        ::testing::ElementsAre(FRadarBlip{72, 421, ERadarBlipKind::Player}, FRadarBlip{76, 421, ERadarBlipKind::Other},
                               FRadarBlip{70, 422, ERadarBlipKind::Key}, FRadarBlip{71, 414, ERadarBlipKind::Lift}));
}

TEST_F(Radar, BrokenPositionsDoNotCrash)
{
    Add(Placed("tank", std::nanf(""), 1e30f));
    Add(Placed("tank", -1e30f, PlayerY));
    // A NaN or huge position and a player index that names no placed object give an empty list,
    // with not even the player's dot.
    const std::vector<FRadarBlip> Blips = CollectRadarBlips(Level, Objects, std::nanf(""), PlayerY, 7);
    EXPECT_TRUE(Blips.empty());
}
} // namespace
