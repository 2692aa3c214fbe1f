#include "Sound/System/SoundSystemFixture.h"

namespace
{
constexpr uint8_t Code = 0;
constexpr uint8_t Key = 1;
constexpr uint8_t GameSaved = 16;
constexpr uint8_t GameOver = 17;

class FVoiceQueueTest : public FSoundSystemTest
{
protected:
    // Moves the clock on and lets the queue play what is due.
    void At(int64_t Ms)
    {
        Now = Ms;
        System->UpdateVoices();
    }

    const Sound::FSample* Voice(std::string_view Stem) { return Sound("english\\v-" + std::string(Stem) + ".wav"); }

    uint32_t VoiceSerial() { return Sound::GetChannelSerial(5); }
};

TEST_F(FVoiceQueueTest, AnIdQueuesOnceUntilItsRequestExpires)
{
    EXPECT_TRUE(FSoundSystem::PlayVoice(GameSaved, 500, 1000, 3000));
    EXPECT_FALSE(FSoundSystem::PlayVoice(GameSaved, 0, 1000, 3000));
    ASSERT_EQ(System->VoiceQueue.size(), 1u);
    const FVoiceRequest& Request = System->VoiceQueue[0];
    EXPECT_EQ(Request.Start, 100500);
    EXPECT_EQ(Request.Expiry, 104500);
    At(100499);
    EXPECT_EQ(OnChannel(5), nullptr);
    At(100500);
    EXPECT_EQ(OnChannel(5), Voice("game-saved"));
    EXPECT_EQ(ChannelField(5, &Sound::FChannel::Priority), 191u);
    // Played but not yet expired: still blocks its id.
    At(104499);
    EXPECT_FALSE(FSoundSystem::PlayVoice(GameSaved, 0, 1000, 3000));
    At(104500);
    EXPECT_TRUE(System->VoiceQueue.empty());
    EXPECT_TRUE(FSoundSystem::PlayVoice(GameSaved, 0, 1000, 3000));
}

TEST_F(FVoiceQueueTest, AVoiceDueWhileTheChannelIsBusyIsDroppedUnheard)
{
    ASSERT_TRUE(FSoundSystem::PlayVoice(Code, 0, 2000, 0));
    ASSERT_TRUE(FSoundSystem::PlayVoice(Key, 0, 1000, 500));
    At(100000);
    EXPECT_EQ(OnChannel(5), Voice("code"));
    const uint32_t Serial = VoiceSerial();
    EXPECT_EQ(System->VoiceBusyUntil, 102000);
    // The key's request was marked played and waits only for its expiry.
    ASSERT_EQ(System->VoiceQueue.size(), 2u);
    EXPECT_TRUE(System->VoiceQueue[1].bPlayed);
    At(101500);
    EXPECT_EQ(System->VoiceQueue.size(), 1u);
    EXPECT_EQ(VoiceSerial(), Serial);

    // Once the busy time is over the next voice is heard at its start.
    ASSERT_TRUE(FSoundSystem::PlayVoice(Key, 500, 1000, 0));
    At(101999);
    EXPECT_EQ(OnChannel(5), Voice("code"));
    At(102000);
    EXPECT_EQ(OnChannel(5), Voice("key"));
    EXPECT_EQ(System->VoiceBusyUntil, 103000);
}

TEST_F(FVoiceQueueTest, RequestsThatCannotBeQueued)
{
    struct FCase
    {
        const char* Name;
        uint8_t Id;
    };
    // 25 has no name, 17 has no file, 49 and up are no voices.
    for (const FCase& Case :
         {FCase{"no name", 25}, FCase{"no file", GameOver}, FCase{"past the table", 49}, FCase{"far past", 255}})
    {
        EXPECT_FALSE(FSoundSystem::PlayVoice(Case.Id, 0, 1000, 0)) << Case.Name;
    }
    EXPECT_TRUE(System->VoiceQueue.empty());

    System->ApplyAudioSettings({true, true, false, 65535, 32767, 65535}, 1);
    EXPECT_FALSE(FSoundSystem::PlayVoice(Code, 0, 1000, 0));
    ActiveSoundSystem = nullptr;
    EXPECT_FALSE(FSoundSystem::PlayVoice(Key, 0, 1000, 0));
    FSoundSystem::ClearVoices();
    EXPECT_TRUE(System->VoiceQueue.empty());
}

TEST_F(FVoiceQueueTest, ACaptureListRecordsInsteadOfQueuing)
{
    System->ApplyAudioSettings({true, true, false, 65535, 32767, 65535}, 1);
    std::vector<FVoiceEvent> Captured;
    gVoiceCapture = &Captured;
    EXPECT_FALSE(FSoundSystem::PlayVoice(Code, 1000, 1500, 7));
    // Even an id with no name, and without any sound system.
    ActiveSoundSystem = nullptr;
    EXPECT_FALSE(FSoundSystem::PlayVoice(25, -3, 2, 0));
    gVoiceCapture = nullptr;
    ASSERT_EQ(Captured.size(), 2u);
    EXPECT_EQ(Captured[0].Id, Code);
    EXPECT_EQ(Captured[0].Delay, 1000);
    EXPECT_EQ(Captured[0].Duration, 1500u);
    EXPECT_EQ(Captured[0].Grace, 7u);
    EXPECT_EQ(Captured[1].Id, 25);
    EXPECT_EQ(Captured[1].Delay, -3);
    EXPECT_TRUE(System->VoiceQueue.empty());
}

TEST_F(FVoiceQueueTest, ClearingKeepsTheBusyTime)
{
    ASSERT_TRUE(FSoundSystem::PlayVoice(Code, 0, 2000, 0));
    ASSERT_TRUE(FSoundSystem::PlayVoice(Key, 100, 1000, 0));
    At(100000);
    FSoundSystem::ClearVoices();
    EXPECT_TRUE(System->VoiceQueue.empty());
    EXPECT_EQ(System->VoiceBusyUntil, 102000);
    ASSERT_TRUE(FSoundSystem::PlayVoice(Key, 0, 1000, 0));
    At(100100);
    EXPECT_EQ(OnChannel(5), Voice("code"));
}

TEST_F(FVoiceQueueTest, VoiceTypeAndVolume)
{
    System->ApplyAudioSettings({true, true, true, 65535, 32767, 20000}, 2);
    Mixer().SetVolume(5, 100);
    ASSERT_TRUE(FSoundSystem::PlayVoice(Code, 0, 1000, 0));
    At(100000);
    EXPECT_EQ(OnChannel(5), Sound("french\\v-code.wav"));
    EXPECT_EQ(ChannelField(5, &Sound::FChannel::Volume), 20000);
    // French has no key voice here: it cannot be queued.
    EXPECT_FALSE(FSoundSystem::PlayVoice(Key, 0, 1000, 0));

    System->PlayIntroVoice();
    EXPECT_EQ(OnChannel(5), Sound("v-intro-fr.wav"));
    System->ApplyAudioSettings({true, true, true, 65535, 32767, 20000}, 1);
    System->PlayIntroVoice();
    EXPECT_EQ(OnChannel(5), Sound("v-intro-uk.wav"));
    EXPECT_EQ(ChannelField(5, &Sound::FChannel::Priority), 191u);
}

// The rendered output of the voice channel: a voice is heard alone, and
// the one that cut in is heard once the busy time allowed it.
TEST_F(FVoiceQueueTest, QueuedVoicesReachTheOutput)
{
    ASSERT_TRUE(FSoundSystem::PlayVoice(Code, 0, 100, 0));
    At(100000);
    EXPECT_NEAR(Render(64)[10], 4000.0f / 32768.0f, 1e-6f);
    ASSERT_TRUE(FSoundSystem::PlayVoice(Key, 0, 100, 0));
    At(100100);
    // The code voice fades out over a few ms while the key voice starts.
    const std::vector<float> Out = Render(4096);
    EXPECT_NEAR(Out[2 * 4000], 4100.0f / 32768.0f, 1e-6f);
}

struct FIdleStep
{
    uint32_t Now;
    bool bActive;
    // The voice expected to be queued by this step, -1 for none.
    int Voice;
};

struct FIdleCase
{
    const char* Name;
    std::vector<FIdleStep> Steps;
};

class FIdleVoiceTest : public FVoiceQueueTest, public testing::WithParamInterface<FIdleCase>
{
};

TEST_P(FIdleVoiceTest, CheersAndRemarks)
{
    for (const FIdleStep& Step : GetParam().Steps)
    {
        SCOPED_TRACE(Step.Now);
        System->VoiceQueue.clear();
        FSoundSystem::PlayIdleVoice(Step.Now, Step.bActive);
        if (Step.Voice < 0)
        {
            EXPECT_TRUE(System->VoiceQueue.empty());
        }
        else
        {
            ASSERT_EQ(System->VoiceQueue.size(), 1u);
            EXPECT_EQ(System->VoiceQueue[0].Id, Step.Voice);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, FIdleVoiceTest,
    testing::Values(
        // Idle at 1000, then active: a cheer needs 3000 ms since the last idle
        // step, and only at times whose last three bits are 0 to 2.
        FIdleCase{"NoCheerBefore3000", {{1000, false, -1}, {3999, true, -1}}},
        FIdleCase{"CheerAt3000", {{1000, false, -1}, {4000, true, 35}, {6992, true, -1}}},
        FIdleCase{"CheerPicksByTime", {{1000, false, -1}, {4002, true, 41}}},
        // Time 4003 ends in 3: no cheer, but the 3000 ms count starts again.
        FIdleCase{"NoCheerButRestart",
                  {{1000, false, -1}, {4003, true, -1}, {7002, true, -1}, {7003, true, -1}, {10008, true, 35}}},
        FIdleCase{"NothingBeforeFirstIdle", {{5000, true, -1}, {9000, true, -1}}},
        // Active at 1000, then idle: a remark after 20000 ms when bit 2 of
        // the time is clear; the count restarts either way.
        FIdleCase{"RemarkAt20000", {{1000, true, -1}, {20999, false, -1}, {21000, false, 31}}},
        FIdleCase{"RemarkPicksByTime", {{1000, true, -1}, {21003, false, 34}}},
        FIdleCase{"Bit2SetGivesNone",
                  {{1000, true, -1},
                   {21004, false, -1},
                   {41003, false, -1},
                   {41004, false, -1},
                   {61004, false, -1},
                   {81008, false, 31}}},
        FIdleCase{"NothingBeforeFirstActive", {{30000, false, -1}}}),
    [](const auto& Info) { return Info.param.Name; });
} // namespace
