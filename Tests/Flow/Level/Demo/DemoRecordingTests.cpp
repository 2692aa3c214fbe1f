// The recorded demo: reading the file, the step lengths its times give, and
// the bank that pays those steps from real time frame by frame.

#include "Core/LittleEndian.h"
#include "Flow/Level/Demo/DemoReplay.h"
#include "Support/ArchiveBuilder.h"

#include <gtest/gtest.h>

namespace
{
// Builds records that differ only in Time, with every other field zeroed, so the step and replay
// tests depend on the times alone.
std::vector<FDemoRecord> AtTimes(std::initializer_list<uint32_t> Times)
{
    std::vector<FDemoRecord> Records;
    for (const uint32_t Time : Times)
    {
        Records.push_back({Time, 0, 0.0f, 0.0f, 0});
    }
    return Records;
}

// The count comes first as four little-endian bytes, then RecordBytes bytes of 0x11, so any
// record's first field reads back as 0x11111111.
std::vector<uint8_t> FileOf(uint32_t Count, size_t RecordBytes)
{
    std::vector<uint8_t> Bytes;
    AppendU32(Bytes, Count);
    Bytes.resize(4 + RecordBytes, 0x11);
    return Bytes;
}

// Per the cases, three records fit in 60 bytes and extra trailing bytes are accepted, but 59 bytes
// are refused. A single record in 20 bytes is refused too, and so is a file shorter than the count
// itself or one whose count is 0xFFFFFFFF. Every refusal gives the same message.
TEST(DemoRecording, ReadsTheCountedRecordsOrRefusesAShortFile)
{
    const struct
    {
        std::vector<uint8_t> Bytes;
        std::optional<size_t> Count;
    } Cases[] = {
        {FileOf(3, 60), 3},
        {FileOf(3, 65), 3},
        {FileOf(3, 59), std::nullopt},
        {FileOf(1, 20), std::nullopt},
        {{1, 0, 0}, std::nullopt},
        {FileOf(0xFFFFFFFF, 40), std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        // The file is added as cave/demo.3dr, while the expected message spells the path with a
        // backslash.
        const FResourceArchive Archive = Fixture::FArchiveBuilder().Add("cave/demo.3dr", Case.Bytes).Open();
        const auto Records = LoadDemoRecording(Archive);
        if (Case.Count)
        {
            ASSERT_TRUE(Records) << Case.Bytes.size();
            EXPECT_EQ(DemoRecordCount(*Records), *Case.Count);
            EXPECT_EQ(Records->front().Time, 0x11111111u);
        }
        else
        {
            ASSERT_FALSE(Records) << Case.Bytes.size();
            EXPECT_EQ(Records.error(), "cave\\demo.3dr missing or truncated");
        }
    }
    // A demo file under another name counts as missing and gives the same message.
    const auto Missing = LoadDemoRecording(Fixture::FArchiveBuilder().Add("cave/other.3dr", FileOf(2, 40)).Open());
    ASSERT_FALSE(Missing);
    EXPECT_EQ(Missing.error(), "cave\\demo.3dr missing or truncated");
}

// One step per record. The first step is always 10 and closes at once; later steps pay off each
// gap in pieces of at most 10. Example 100, 115, 120: 10 (closes), then the 15 gap gives 10 (open)
// and 5 (closes), and the list stops at three entries.
TEST(DemoRecording, RecordGapsAreCutIntoTenMillisecondSteps)
{
    const struct
    {
        std::vector<FDemoRecord> Records;
        std::vector<uint32_t> Steps;
        std::vector<bool> Ends;
    } Cases[] = {
        {AtTimes({100, 110, 120}), {10, 10, 10}, {true, true, true}},
        {AtTimes({100, 130, 140, 150}), {10, 10, 10, 10}, {true, false, false, true}},
        {AtTimes({100, 100}), {10, 0}, {true, true}},
        {AtTimes({100, 115, 120}), {10, 10, 5}, {true, false, true}},
        // A gap longer than the records left ends at the last record.
        {AtTimes({0, 1000, 1010}), {10, 10, 10}, {true, false, true}},
        // A time that runs backwards is a huge unsigned gap, not a crash.
        {AtTimes({100, 50, 60}), {10, 10, 10}, {true, false, true}},
    };
    for (const auto& Case : Cases)
    {
        std::vector<bool> Ends;
        // Ends is filled through the pointer, one flag per step, true where a gap closes.
        EXPECT_EQ(BuildDemoStepTimes(Case.Records, &Ends), Case.Steps);
        EXPECT_EQ(Ends, Case.Ends);
    }
    // Empty records give no steps, and a null Ends pointer is accepted.
    EXPECT_TRUE(BuildDemoStepTimes({}, nullptr).empty());
}

TEST(DemoReplay, TheBankPaysRecordedStepsThenOrdinaryStepsFollow)
{
    // Steps 10, 10, 5, 10; the gaps close on steps 0, 2 and 3.
    const std::vector<FDemoRecord> Records = AtTimes({100, 115, 120, 130});
    FDemoReplay Replay = StartDemoReplay(Records);
    uint32_t Elapsed = 26;
    // BeginDemoFrame moves the frame's 26 ms into the bank and zeroes Elapsed.
    BeginDemoFrame(Replay, Elapsed);
    EXPECT_EQ(Elapsed, 0u) << "the frame's time went to the bank";
    EXPECT_TRUE(Replay.bRunning);
    std::vector<uint32_t> Paid;
    FDemoStep Step;
    // Steps are paid while the bank covers them: 26 pays 10, 10 and 5, leaving 1, which is short
    // of the next 10, so the result is Wait.
    while ((Step = NextDemoStep(Replay)).Kind == EDemoStep::Recorded)
    {
        Paid.push_back(Step.LengthMs);
    }
    EXPECT_EQ(Step.Kind, EDemoStep::Wait);
    EXPECT_EQ(Paid, (std::vector<uint32_t>{10, 10, 5}));
    EXPECT_EQ(Replay.BankMs, 1u);
    EXPECT_EQ(Replay.RecordStepMs, 5u) << "the frame's last closing step wins";

    Elapsed = 100;
    // The bank of 1 + 100 = 101 covers the last step of 10, and the next call finds the list
    // spent.
    BeginDemoFrame(Replay, Elapsed);
    // Starting a frame clears the step recorded by the previous one.
    EXPECT_EQ(Replay.RecordStepMs, std::nullopt);
    EXPECT_EQ(NextDemoStep(Replay).LengthMs, 10u);
    EXPECT_EQ(NextDemoStep(Replay).Kind, EDemoStep::Spent);
    Elapsed = 16;
    // Once the steps are spent, the frame keeps its real time and the replay stops running.
    BeginDemoFrame(Replay, Elapsed);
    EXPECT_EQ(Elapsed, 16u) << "spent: real time again";
    EXPECT_FALSE(Replay.bRunning);
}

TEST(DemoReplay, RecordsApplyWhenTheWorldReachesThemAndTheLastRepeats)
{
    std::vector<FDemoRecord> Records = AtTimes({100, 120});
    Records[0].Input = DemoInput::Thrust;
    Records[1].Input = DemoInput::Fire | DemoInput::End;
    FDemoReplay Replay = StartDemoReplay(Records);
    // Before the world reaches the first record, no record is applied.
    EXPECT_EQ(AppliedDemoRecord(Replay), nullptr);
    EXPECT_EQ(TakeDemoInput(Replay, 100), DemoInput::Thrust);
    EXPECT_EQ(AppliedDemoRecord(Replay), &Records[0]);
    // At 110 the world has passed record 0 but not record 1, so there is no input.
    EXPECT_EQ(TakeDemoInput(Replay, 110), 0u) << "between records no input is held";
    EXPECT_EQ(TakeDemoInput(Replay, 120), DemoInput::Fire | DemoInput::End);
    // Past the last record, its input keeps coming back.
    EXPECT_EQ(TakeDemoInput(Replay, 130), DemoInput::Fire | DemoInput::End);
    EXPECT_EQ(DemoWeaponSlot(DemoInput::FirstWeapon << 4 | DemoInput::FirstWeapon << 7), 5u);
    EXPECT_EQ(DemoWeaponSlot(DemoInput::Fire), std::nullopt);
}
} // namespace
