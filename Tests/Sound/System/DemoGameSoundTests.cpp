// The sound system over the synthetic game folder: every sound it plays by
// name is there and decodes, and music and voices come out of the mix.

#include "Sound/System/SoundSystemFixture.h"
#include "Support/Clock/DrivenSteadyClock.h"

#include "Support/DemoGame/DemoGame.h"

#include <cmath>

namespace
{
// Loads the demo game's archive instead of the synthetic one, publishes the system with default
// settings and voice type 1, and renders offline at 22050 Hz whenever a test pulls output.
class FDemoGameSoundTest : public testing::Test
{
protected:
    // Declared first so that it is destroyed last, putting back the published system, mixer,
    // capture list and idle clocks after System is gone.
    Fixture::FSoundGlobalsGuard Guard;
    FResourceArchive Archive;
    std::unique_ptr<FSoundSystem> System;
    int64_t Now = 50000;
    // Voices are timed on the game clock, which stands at Now.
    FScopedSteadyClock VoiceClock{[this] { return Now * 1000000; }};

    void SetUp() override
    {
        ASSERT_TRUE(Archive.Open(DemoGameFolder() / "qz-data.rsc"));
        System = std::make_unique<FSoundSystem>(Archive);
        System->Mixer.DeviceRate = 22050;
        System->Publish();
        // Null, so PlayVoice queues its requests instead of recording them in a capture list.
        gVoiceCapture = nullptr;
        System->ApplyAudioSettings({}, 1);
    }

    void TearDown() override { System.reset(); }

    float Loudest(uint32_t Frames)
    {
        // Render writes interleaved stereo, two floats per frame, and the peak is taken over both
        // sides.
        std::vector<float> Out(2 * static_cast<size_t>(Frames));
        System->Mixer.Render(Out.data(), Frames);
        float Peak = 0.0f;
        for (float Value : Out)
        {
            Peak = std::max(Peak, std::fabs(Value));
        }
        return Peak;
    }
};

TEST_F(FDemoGameSoundTest, EveryNamedSoundDecodes)
{
    for (const char* Name : {"fade.wav", "electric.wav", "weapon-switch.wav", "aaaa.wav", "pickup-heavy.wav",
                             "money.wav", "shield-alarm.wav", "start-engine.wav", "qz-motor.wav", "v-intro-uk.wav",
                             "v-intro-fr.wav", "techno.wav", "darken.wav", "hardcore.wav"})
    {
        const std::shared_ptr<const Sound::FSample> Sample = System->FindSample(Name);
        ASSERT_NE(Sample, nullptr) << Name;
        EXPECT_GT(Sample->Samples.size(), 100u) << Name;
    }
}

TEST_F(FDemoGameSoundTest, EveryVoiceQueuesInBothLanguages)
{
    for (int32_t VoiceType : {1, 2})
    {
        System->ApplyAudioSettings({}, VoiceType);
        for (uint32_t Id = 0; Id < FSoundSystem::VoiceCount; ++Id)
        {
            // Only id 25, which has no voice name, is refused. Each other id is queued once, and a
            // queue entry for an id blocks any later request for that same id.
            EXPECT_EQ(FSoundSystem::PlayVoice(static_cast<uint8_t>(Id), 0, 100, 0), Id != 25) << VoiceType << " " << Id;
        }
        // Emptied between languages; otherwise the first language's pending requests would block
        // the same ids in the second.
        FSoundSystem::ClearVoices();
    }
}

TEST_F(FDemoGameSoundTest, MusicVoicesAndTheEngineAreHeard)
{
    System->StartMusic();
    EXPECT_GT(Loudest(4096), 0.01f);
    System->Mixer.Stop(Sound::AllChannels);
    // The output is thrown away: this render lets the stopped channel fade out, so the next peak
    // comes from the next sound alone.
    Loudest(4096);
    // Id 16 with no delay is due at once, so UpdateVoices starts it on the voice channel.
    ASSERT_TRUE(FSoundSystem::PlayVoice(16, 0, 1000, 0));
    System->UpdateVoices();
    EXPECT_GT(Loudest(4096), 0.01f);
    System->Mixer.Stop(Sound::AllChannels);
    Loudest(4096);
    System->UpdateEngineSound(4.0f, 8.0f, false, false);
    EXPECT_GT(Loudest(4096), 0.01f);
}
} // namespace
