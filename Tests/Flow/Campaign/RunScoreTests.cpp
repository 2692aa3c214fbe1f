/*
 * Checks MakeRunScore, which turns a finished level's state and a player name into a score record,
 * or into nothing when the level id does not start with tower and level numbers. RunEndingIn
 * builds the state each case uses, so the figures are fixed and only the id and the world clock
 * vary between cases.
 */
#include "Flow/Campaign/RunScore.h"
#include "Flow/Level/LevelState.h"

#include <gtest/gtest.h>

namespace
{
// One player with 7 kills, 1234.9 money, 3 hits and 1 miss, in a level with the given id.
FLevelState RunEndingIn(std::string Id)
{
    FLevelState State;
    State.Level.Id = std::move(Id);
    FLevelPlayer& Local = State.Players.emplace_back();
    Local.State.Killed = 7;
    Local.State.MoneyEarned = 1234.9f;
    Local.State.Hits = 3;
    Local.State.Misses = 1;
    return State;
}
} // namespace

TEST(RunScore, TheLevelIdNamesTowerAndLevel)
{
    struct FCase
    {
        const char* Id;
        std::optional<std::pair<uint32_t, uint32_t>> Expected;
    };
    // Spaces around the id and text after the level number are accepted; an empty id, an id
    // without a dot or a tower that is not a number gives no record.
    const FCase Cases[] = {
        {"1.1", std::pair{1u, 1u}}, {" 3.11 ", std::pair{3u, 11u}}, {"2.5x", std::pair{2u, 5u}}, {"", std::nullopt},
        {"3", std::nullopt},        {"a.1", std::nullopt},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Id);
        const std::optional<FScoreRecord> Record = MakeRunScore(RunEndingIn(Case.Id), "Pilot");
        ASSERT_EQ(Record.has_value(), Case.Expected.has_value());
        if (Record)
        {
            EXPECT_EQ(Record->Values[ScoreTower], Case.Expected->first);
            EXPECT_EQ(Record->Values[ScoreLevel], Case.Expected->second);
        }
    }
}

TEST(RunScore, TheLocalPlayersFiguresAndTheWorldTime)
{
    FLevelState State = RunEndingIn("2.4");
    const std::optional<FScoreRecord> WithoutWorld = MakeRunScore(State, "Pilot");
    ASSERT_TRUE(WithoutWorld);
    EXPECT_EQ(WithoutWorld->Values[ScoreKilled], 7u);
    EXPECT_EQ(WithoutWorld->Values[ScoreMoney], 1234u) << "money is truncated";
    // Hits over shots, where shots are hits plus misses: 3 of 4 is 75 percent.
    EXPECT_EQ(WithoutWorld->Values[ScoreHitPercent], 75u);
    EXPECT_EQ(WithoutWorld->Values[ScoreShots], 4u);
    EXPECT_EQ(WithoutWorld->Values[ScoreSeconds], 0u);
    EXPECT_EQ(WithoutWorld->NameText(), "Pilot");

    // Without a world the time fields stay 0; with one they come from its clock.
    State.World.emplace();
    // 3725000 ms is 3725 s, which splits into 1 hour, 2 minutes and 5 seconds.
    State.World->Time = 3725000;
    const std::optional<FScoreRecord> Timed = MakeRunScore(State, "Pilot");
    ASSERT_TRUE(Timed);
    EXPECT_EQ(Timed->Values[ScoreHours], 1u);
    EXPECT_EQ(Timed->Values[ScoreMinutes], 2u);
    EXPECT_EQ(Timed->Values[ScoreSeconds], 5u);
}
