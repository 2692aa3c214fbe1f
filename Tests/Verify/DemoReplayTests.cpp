#include "Verify/Checks/DemoReplayCheck.h"

#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/DemoGame/DemoRecording.h"
#include "Tools/Demo/DemoJson.h"
#include "Verify/Checks/VerifyGame.h"
#include "VerifyFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace
{
using testing::HasSubstr;
using testing::MatchesRegex;
using namespace VerifyTest;

using FRecordEdit = std::function<void(std::vector<FRecordedStep>&)>;

// The synthetic game with its recording edited.
FDamagedGame WithRecording(const FRecordEdit& Edit)
{
    return FDamagedGame(
        [&Edit](std::vector<FArchiveFile>& Entries)
        {
            FArchiveFile& File = EntryNamed(Entries, std::string(DemoGame::DemoRecordingEntry));
            auto Records = ParseDemoRecording(File.Data, DemoGame::DemoRecordingEntry);
            ASSERT_TRUE(Records.has_value());
            Edit(*Records);
            File.Data = DemoGame::WriteDemoRecording(*Records);
        });
}

struct FTallies
{
    unsigned long Exact = 0, Steps = 0, Near = 0, FreeRun = 0, Pickups = 0, Items = 0;
};

FTallies ReadReport(const std::string& Text)
{
    FTallies T;
    EXPECT_EQ(std::sscanf(Text.c_str(),
                          "%lu of %lu steps exact, %lu within 0.5 px, free run follows the recording for %lu steps, "
                          "%lu of %lu pickups collected",
                          &T.Exact, &T.Steps, &T.Near, &T.FreeRun, &T.Pickups, &T.Items),
              6)
        << Text;
    return T;
}

// The synthetic recording was flown by the motion model with the replay's
// own step lengths: the guided replay lands on every record.
TEST(DemoReplayCheck, LandsOnEveryRecordOfTheFlownRecording)
{
    const FCheckReport Report = CheckDemoReplay(OpenDemoArchive());
    ASSERT_TRUE(Report.has_value()) << Report.error();
    const FTallies T = ReadReport(*Report);
    EXPECT_GT(T.Steps, 300u);
    EXPECT_EQ(T.Exact, T.Steps);
    EXPECT_EQ(T.Near, T.Steps);
    EXPECT_LE(T.FreeRun, T.Steps);
    EXPECT_GT(T.Pickups, 0u);
    EXPECT_LE(T.Pickups, T.Items);
}

TEST(DemoReplayCheck, FailsWithoutARecordingOrAPlayer)
{
    const FDamagedGame Short([](std::vector<FArchiveFile>& Entries)
                             { EntryNamed(Entries, std::string(DemoGame::DemoRecordingEntry)).Data.resize(23); });
    FCheckReport Report = CheckDemoReplay(Short.Archive());
    ASSERT_FALSE(Report.has_value());
    EXPECT_EQ(Report.error(), "cave\\demo.3dr missing or truncated");

    const FDamagedGame NoPlayer(
        [](std::vector<FArchiveFile>& Entries)
        { ReplaceInEntry(Entries, "cave\\demo.3do", "Class-name = talox", "Class-name = cash"); });
    Report = CheckDemoReplay(NoPlayer.Archive());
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

// A recording drawn a pixel off the flown path: every step lands near its
// record but none exactly, so the report is the failure.
TEST(DemoReplayCheck, FailsOnARecordingTheMotionModelDidNotFly)
{
    const FDamagedGame Drawn = WithRecording(
        [](std::vector<FRecordedStep>& Records)
        {
            for (size_t I = 1; I < Records.size(); I += 2)
            {
                Records[I].X += 0.25f;
            }
        });
    const FCheckReport Report = CheckDemoReplay(Drawn.Archive());
    ASSERT_FALSE(Report.has_value());
    const FTallies T = ReadReport(Report.error());
    EXPECT_LT(T.Exact * 10, T.Steps * 8);
    EXPECT_EQ(T.Near, T.Steps);
    const FCaptured Run = CaptureOutput([&Drawn] { return VerifyGameCommand(Drawn.Archive()); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_THAT(Run.Output, HasSubstr("Demo replay: " + Report.error() + "\n"));
}

// Two records give one step, judged against 0.8 and 0.9 of 1; a craft that
// holds still with no input stays on its record, guided and free alike.
TEST(DemoReplayCheck, TwoStandingRecordsMakeOneExactStep)
{
    const FDamagedGame Standing = WithRecording(
        [](std::vector<FRecordedStep>& Records)
        {
            Records.resize(2);
            Records[0].Input = 0;
            Records[1] = Records[0];
            Records[1].Time += 10;
        });
    const FCheckReport Report = CheckDemoReplay(Standing.Archive());
    ASSERT_TRUE(Report.has_value()) << Report.error();
    EXPECT_THAT(*Report, MatchesRegex("1 of 1 steps exact, 1 within 0.5 px, free run follows the recording for 1 "
                                      "steps, [0-9]+ of [0-9]+ pickups collected"));
}

// A record time equal to the one before gives a 0-ms step: the next step
// starts without velocity and lands short of the moving record after it.
TEST(DemoReplayCheck, ARecordAfterAZeroStepStartsWithoutVelocity)
{
    const auto Exact = [](const FRecordEdit& Edit)
    {
        const FDamagedGame Game = WithRecording(Edit);
        const FCheckReport Report = CheckDemoReplay(Game.Archive());
        return ReadReport(Report ? *Report : Report.error()).Exact;
    };
    const unsigned long Flown = Exact([](std::vector<FRecordedStep>&) {});
    // Record 100 at the time of record 99: step 100 takes 0 ms, and step 101
    // starts from record 101 without velocity.
    const unsigned long Paused = Exact(
        [](std::vector<FRecordedStep>& Records)
        {
            for (size_t I = 100; I < Records.size(); ++I)
            {
                Records[I].Time -= 10;
            }
        });
    EXPECT_LT(Paused, Flown);
}
} // namespace
