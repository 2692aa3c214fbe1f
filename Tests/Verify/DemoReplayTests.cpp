#include "Verify/Checks/DemoReplayCheck.h"

#include "Support/DemoGame/DemoGameEntries.h"
#include "Tools/Demo/DemoJson.h"
#include "VerifyFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace
{
using testing::MatchesRegex;
using namespace VerifyTest;

// The replay's rule: each record's time gap cut into steps of at most 10 ms,
// a long gap using the entries of the records after it.
std::vector<uint32_t> TenMillisecondSteps(std::span<const FRecordedStep> Records)
{
    std::vector<uint32_t> Steps(Records.size(), 10);
    uint32_t Previous = Records.empty() ? 0 : Records.front().Time - 10;
    for (size_t I = 0; I < Records.size();)
    {
        const uint32_t Gap = Records[I].Time - Previous;
        const size_t Count = std::max<size_t>(1, (Gap + 9) / 10);
        for (size_t J = 0; J < Count && I + J < Records.size(); ++J)
        {
            Steps[I + J] = Gap > 10 * J ? std::min<uint32_t>(Gap - 10 * static_cast<uint32_t>(J), 10) : 0;
        }
        Previous = Records[I].Time;
        I += Count;
    }
    return Steps;
}

// The synthetic recording is a drawn route, not one the motion model flew:
// the guided replay lands near every record but exactly on none, so the
// check reports it as its failure. What it measures must still add up.
TEST(DemoReplayCheck, MeasuresTheRecordingOfTheSyntheticGame)
{
    const FCheckReport Report = CheckDemoReplay(OpenDemoArchive(), TenMillisecondSteps);
    const std::string Text = Report ? *Report : Report.error();
    unsigned long Exact = 0, Steps = 0, Near = 0, FreeRun = 0, Pickups = 0, Items = 0;
    ASSERT_EQ(std::sscanf(Text.c_str(),
                          "%lu of %lu steps exact, %lu within 0.5 px, free run follows the recording for %lu steps, "
                          "%lu of %lu pickups collected",
                          &Exact, &Steps, &Near, &FreeRun, &Pickups, &Items),
              6)
        << Text;
    EXPECT_GT(Steps, 500u);
    EXPECT_GE(Near * 10, Steps * 9) << Text;
    EXPECT_LE(FreeRun, Steps);
    EXPECT_GT(Pickups, 0u);
    EXPECT_LE(Pickups, Items);
}

TEST(DemoReplayCheck, FailsWithoutARecordingOrAPlayer)
{
    const FDamagedGame Short([](std::vector<FArchiveFile>& Entries)
                             { EntryNamed(Entries, std::string(DemoGame::DemoRecordingEntry)).Data.resize(23); });
    FCheckReport Report = CheckDemoReplay(Short.Archive(), TenMillisecondSteps);
    ASSERT_FALSE(Report.has_value());
    EXPECT_EQ(Report.error(), "cave\\demo.3dr missing or truncated");

    const FDamagedGame NoPlayer(
        [](std::vector<FArchiveFile>& Entries)
        { ReplaceInEntry(Entries, "cave\\demo.3do", "Class-name = talox", "Class-name = cash"); });
    Report = CheckDemoReplay(NoPlayer.Archive(), TenMillisecondSteps);
    ASSERT_FALSE(Report.has_value());
    EXPECT_EQ(Report.error(), "cave\\demo has no terrain collision or player");
}

// A replay whose steps are all 0 ms stays where it was: few steps land on
// the next record, and the report is the failure.
TEST(DemoReplayCheck, FailsWhenTheReplayStraysFromTheRecords)
{
    const FCheckReport Report = CheckDemoReplay(OpenDemoArchive(), [](std::span<const FRecordedStep> Records)
                                                { return std::vector<uint32_t>(Records.size(), 0); });
    ASSERT_FALSE(Report.has_value());
    EXPECT_THAT(Report.error(), MatchesRegex("[0-9]+ of [1-9][0-9]* steps exact, .*"));
}
} // namespace
