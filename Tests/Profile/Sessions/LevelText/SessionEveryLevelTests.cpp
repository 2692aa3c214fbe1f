/*
 * Runs a save-and-restart round trip on every campaign level of the demo game. Each level is
 * started from the data archive and changed by PlaySome, so that motion, strength, inventory and
 * doors differ from the level's own values. It is then saved as session text at difficulty 3 and
 * started again from that text. The restarted level must match the played state field by field and
 * must save to the very same text.
 */
#include "Profile/Sessions/LevelText/SessionRoundTrip.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>

using Fixture::FSessionLevelState;

namespace
{
// Play that touches everything a session keeps: the craft moves and is
// hurt, every key and code part is taken, every object loses strength,
// every gate opens and every lift is used once.
void PlaySome(FSessionLevelState& State)
{
    State.Motion.Position.X += 40.0f;
    State.Motion.Position.Y += 8.0f;
    State.Motion.Direction = 9;
    State.Motion.Heading = 19;
    State.Motion.TargetHeading = 21;
    State.Player.Energy *= 0.5f;
    State.Player.Shield = 3.0f;
    // Only items with a Key part are taken, so other items stay in the level; objects the level
    // has already removed are skipped.
    for (uint64_t Index = 0; Index < State.Level.PlacedObjects.size(); ++Index)
    {
        const auto Item = ParseItem(State.Level, Index);
        if (Item && Item->Key && !State.Level.PlacedObjects[Index].bRemoved)
        {
            Fixture::TakeItemAt(State, Index);
        }
    }
    for (FObject& Object : State.Objects)
    {
        Object.Energy *= 0.75f;
        Object.Shield *= 0.5f;
    }
    for (FLiftGate& Door : State.LiftsAndGates)
    {
        if (Door.bLift)
        {
            // Each lift loses one use, held at zero: a count of 2 becomes 1, and a count of 0
            // stays 0.
            Door.UsageCount = std::max(Door.UsageCount - 1, 0);
        }
        else
        {
            Door.Flags |= FLiftGate::Open;
        }
    }
}

std::string LevelPathOf(const DemoGame::FCampaignLevel& Level)
{
    // Joins zone and file with a backslash between them.
    return fmt::format("{}\\{}", Level.Zone, Level.File);
}
} // namespace

class SessionEveryLevel : public testing::TestWithParam<DemoGame::FCampaignLevel>
{
};

TEST_P(SessionEveryLevel, StartsAgainAsItWasSaved)
{
    FResourceArchive Archive;
    ASSERT_TRUE(Archive.Open(DemoGameFolder() / DemoGame::DataArchiveFile));
    const std::string LevelPath = LevelPathOf(GetParam());
    auto Played = Fixture::StartSessionLevel(Archive, LevelPath);
    ASSERT_TRUE(Played);
    ASSERT_TRUE(Played->PlayerIndex);
    PlaySome(*Played);
    // Every level must give the player at least one taken item and hold at least one lift or gate,
    // or the comparisons below would prove nothing about those parts.
    ASSERT_FALSE(Played->Player.Inventory.empty());
    ASSERT_FALSE(Played->LiftsAndGates.empty());

    const std::string Saved = Fixture::SaveSessionLevel(*Played, 3);
    // find and rfind return different positions only when the text holds at least two Energy
    // lines.
    EXPECT_NE(Saved.find("\tEnergy\t= "), Saved.rfind("\tEnergy\t= ")) << "no object saved with its strength";
    EXPECT_NE(Saved.find("\tHAVE "), std::string::npos);
    // Passing the saved text makes StartSessionLevel attach the HAVE items and rebuild the
    // inventory from them.
    auto Restarted = Fixture::StartSessionLevel(Archive, LevelPath, Saved);
    ASSERT_TRUE(Restarted);
    ASSERT_TRUE(Restarted->PlayerIndex);
    EXPECT_EQ(Restarted->Level.Difficulty, std::optional(3));
    EXPECT_EQ(Restarted->Motion.Position, Played->Motion.Position);
    EXPECT_EQ(Restarted->Motion.Direction, Played->Motion.Direction);
    EXPECT_EQ(Restarted->Motion.Heading, Played->Motion.Heading);
    EXPECT_EQ(Restarted->Motion.TargetHeading, Played->Motion.TargetHeading);
    EXPECT_EQ(Restarted->Player.Energy, Played->Player.Energy);
    EXPECT_EQ(Restarted->Player.Shield, Played->Player.Shield);
    Fixture::ExpectSameInventory(Restarted->Player.Inventory, Played->Player.Inventory);
    EXPECT_EQ(Fixture::VisibleObjects(*Restarted), Fixture::VisibleObjects(*Played));
    EXPECT_EQ(Fixture::DoorStates(*Restarted), Fixture::DoorStates(*Played));
    // Saved again at once, the level gives the same text.
    EXPECT_EQ(Fixture::SaveSessionLevel(*Restarted, 3), Saved);
}

INSTANTIATE_TEST_SUITE_P(DemoGame, SessionEveryLevel, testing::ValuesIn(DemoGame::CampaignLevels),
                         [](const auto& Info)
                         {
                             // Each test is named by its zone and file joined with an underscore.
                             std::string Name = fmt::format("{}_{}", Info.param.Zone, Info.param.File);
                             return Name;
                         });
