/*
 * Drives the sound system over the fixture's archive of constant-valued sounds and checks the
 * effect on the mixer's channels and on its rendered output. FindSample decodes and caches samples
 * by name. PlayOnChannel, ApplyAudioSettings, SetAmbience, the music-track calls and SetPaused
 * then act on the published mixer, whose channels are read under its mutex. Channel 1 carries
 * music, channel 5 voices and the others effects. Since each sound has its own constant value, a
 * single rendered sample shows which sound is heard.
 */
#include "Sound/System/SoundSystemFixture.h"

#include "Sound/Dsp/MixerLaws.h"
#include "Support/AviBuilder.h"

#include <chrono>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// The cache ignores case, so a second spelling returns the same shared sample and adds no entry.
// Sample values are the 16-bit values divided by 32768.
TEST_F(FSoundSystemTest, FindSampleReadsEachFileOnceWhateverItsCase)
{
    const auto Mixed = System->FindSample("Qz-Motor.WAV");
    ASSERT_NE(Mixed, nullptr);
    EXPECT_EQ(Mixed->SampleRate, 22050u);
    EXPECT_FLOAT_EQ(Mixed->Samples[0], 6000.0f / 32768.0f);
    // The same decoded sample, not a second read of the archive.
    EXPECT_EQ(System->FindSample("qz-motor.wav"), Mixed);
    EXPECT_EQ(System->SampleCache.size(), 1u);
}

// A missing file, a file that is not valid audio and an unlisted voice are each stored as null
// under their name. An empty name returns null without adding an entry, hence 3 entries after 4
// lookups.
TEST_F(FSoundSystemTest, FilesThatGiveNoSoundAreCachedAsNull)
{
    for (const char* Name : {"missing.wav", "broken.wav", "english/v-game-over.wav"})
    {
        SCOPED_TRACE(Name);
        EXPECT_EQ(System->FindSample(Name), nullptr);
        ASSERT_TRUE(System->SampleCache.contains(Name));
        EXPECT_EQ(System->SampleCache.at(Name), nullptr);
    }
    EXPECT_EQ(System->FindSample(""), nullptr);
    EXPECT_EQ(System->SampleCache.size(), 3u);
}

TEST_F(FSoundSystemTest, PlayOnChannelReplacesTheChannelsSoundButNotWithNothing)
{
    // The third argument sets looping, and the fourth picks priority 191 when true and 127 when
    // false. A null sample, as found for the missing file, leaves the channel's sound as it was.
    System->PlayOnChannel(System->FindSample("money.wav"), 3, false, true);
    EXPECT_EQ(OnChannel(3), Sound("money.wav"));
    EXPECT_EQ(ChannelField(3, &Sound::FChannel::Priority), 191u);
    System->PlayOnChannel(System->FindSample("missing.wav"), 3, false, false);
    EXPECT_EQ(OnChannel(3), Sound("money.wav"));
    System->PlayOnChannel(System->FindSample("fade.wav"), 3, true, false);
    EXPECT_EQ(OnChannel(3), Sound("fade.wav"));
    EXPECT_EQ(ChannelField(3, &Sound::FChannel::Priority), 127u);
    EXPECT_TRUE(ChannelField(3, &Sound::FChannel::bLoop));
}

struct FSettingsCase
{
    const char* Name;
    // In the order music, effects and voice switches, followed by the same three volumes.
    Sound::FAudioSettings Settings;
    int32_t Music;
    int32_t Effects;
    int32_t Voices;
};

class FAudioSettingsTest : public FSoundSystemTest, public testing::WithParamInterface<FSettingsCase>
{
};

// Channels start at 65535; a switch that is off leaves music and voices as
// they were but silences the effects channels.
TEST_P(FAudioSettingsTest, ChannelVolumesFollowTheSwitches)
{
    System->ApplyAudioSettings(GetParam().Settings, 2);
    EXPECT_EQ(System->VoiceType, 2);
    EXPECT_EQ(ChannelField(1, &Sound::FChannel::Volume), GetParam().Music);
    EXPECT_EQ(ChannelField(5, &Sound::FChannel::Volume), GetParam().Voices);
    for (uint32_t Channel : {2u, 3u, 4u, 6u, 11u, 16u})
    {
        EXPECT_EQ(ChannelField(Channel, &Sound::FChannel::Volume), GetParam().Effects) << Channel;
    }
    EXPECT_EQ(Sound::GetEffectsVolume(), GetParam().Effects);
}

// Volumes are clamped to 0..65535: -5 gives 0 and 70000 gives 65535.
INSTANTIATE_TEST_SUITE_P(
    Switches, FAudioSettingsTest,
    testing::Values(FSettingsCase{"AllOn", {true, true, true, 1000, 2000, 3000}, 1000, 2000, 3000},
                    FSettingsCase{"EffectsOff", {true, false, true, 1000, 2000, 3000}, 1000, 0, 3000},
                    FSettingsCase{"MusicAndVoicesOff", {false, true, false, 1000, 2000, 3000}, 65535, 2000, 65535},
                    FSettingsCase{"OutOfRange", {true, true, true, -5, 70000, 65535}, 0, 65535, 65535}),
    [](const auto& Info) { return Info.param.Name; });

TEST_F(FSoundSystemTest, AmbienceFollowsTheWorldKindOfTheLevelPath)
{
    System->SetAmbience("");
    EXPECT_EQ(Mixer().Reverb, nullptr);
    EXPECT_EQ(Mixer().ReverbMask, 0u);

    // The world kind is the path's first folder, matched without regard to case and with either
    // slash. The mask 0xFFEE clears bits 0 and 4, which keeps reverb off channels 1 and 5.
    System->SetAmbience("CaVe\\1.1.3dx");
    ASSERT_NE(Mixer().Reverb, nullptr);
    EXPECT_TRUE(Mixer().bAmbienceOn);
    EXPECT_EQ(Mixer().AmbienceRoom, 0.85f);
    EXPECT_EQ(Mixer().AmbienceDamping, 0.6f);
    EXPECT_EQ(Mixer().AmbienceWet, 0.45f);
    EXPECT_EQ(Mixer().ReverbMask, 0xFFEEu);
    // The next level of the same kind keeps the reverb and its tail.
    const Sound::FReverb* Cave = Mixer().Reverb.get();
    System->SetAmbience("cave/1.2.3dx");
    EXPECT_EQ(Mixer().Reverb.get(), Cave);

    System->SetAmbience("cpu/3.1.3dx");
    EXPECT_EQ(Mixer().AmbienceRoom, 0.4f);
    EXPECT_EQ(Mixer().AmbienceWet, 0.3f);
    System->SetAmbience("hitek");
    EXPECT_EQ(Mixer().AmbienceRoom, 0.45f);
    System->SetAmbience("underground/2.1.3dx");
    EXPECT_EQ(Mixer().AmbienceDamping, 0.5f);

    for (const char* Path : {"space/9.9.3dx", ""})
    {
        // Reverb is switched on first each time, so every path is tested turning an active
        // ambience off, and the reverb object is freed as well.
        System->SetAmbience("cave\\x");
        System->SetAmbience(Path);
        EXPECT_FALSE(Mixer().bAmbienceOn) << Path;
        EXPECT_EQ(Mixer().Reverb, nullptr) << Path;
    }
}

TEST_F(FSoundSystemTest, CentringAndPausing)
{
    for (uint32_t Channel = 1; Channel <= 16; ++Channel)
    {
        // Odd channels get -20000 and even ones 30000, so every channel has a pan for centring to
        // undo.
        Mixer().SetPan(Channel, Channel % 2 ? -20000 : 30000);
    }
    System->CentreAllPans();
    for (uint32_t Channel = 1; Channel <= 16; ++Channel)
    {
        EXPECT_EQ(ChannelField(Channel, &Sound::FChannel::Pan), 0) << Channel;
    }
    System->PlayOnChannel(System->FindSample("qz-motor.wav"), 4, true, true);
    System->SetPaused(true);
    // While paused, 256 frames render as 512 zero floats, and the looping motor's position does
    // not advance.
    EXPECT_EQ(Render(256), std::vector<float>(512, 0.0f));
    EXPECT_EQ(ChannelField(4, &Sound::FChannel::Position), 0.0);
    System->SetPaused(false);
    EXPECT_NE(Render(256)[0], 0.0f);
    EXPECT_GT(ChannelField(4, &Sound::FChannel::Position), 0.0);
}

TEST_F(FSoundSystemTest, MusicStartsSwitchesAndRestoresItsTrack)
{
    System->ApplyAudioSettings({true, true, true, 40000, 32767, 65535}, 1);
    // An off-centre pan that StartMusic must reset to 0.
    Mixer().SetPan(1, 5000);
    System->StartMusic();
    EXPECT_EQ(System->Track, 1);
    EXPECT_EQ(System->PreviousTrack, 0);
    EXPECT_EQ(OnChannel(1), Sound("techno.wav"));
    EXPECT_EQ(ChannelField(1, &Sound::FChannel::Priority), 255u);
    EXPECT_TRUE(ChannelField(1, &Sound::FChannel::bLoop));
    EXPECT_EQ(ChannelField(1, &Sound::FChannel::Pan), 0);
    EXPECT_EQ(ChannelField(1, &Sound::FChannel::Volume), 40000);
    Render(1000);

    System->SetMusicTrack(2);
    EXPECT_EQ(System->Track, 2);
    EXPECT_EQ(System->PreviousTrack, 1);
    EXPECT_EQ(OnChannel(1), Sound("darken.wav"));
    // The same track again changes nothing: it plays on.
    Render(1000);
    // The serial identifies one playback, so an unchanged serial after asking for track 2 again
    // shows that darken was not restarted.
    const uint32_t Serial = ChannelField(1, &Sound::FChannel::Serial);
    System->SetMusicTrack(2);
    EXPECT_EQ(ChannelField(1, &Sound::FChannel::Serial), Serial);

    // Restoring goes back one step: track 1 again from position 0, with the previous track now 0.
    System->RestoreMusicTrack();
    EXPECT_EQ(System->Track, 1);
    EXPECT_EQ(System->PreviousTrack, 0);
    EXPECT_EQ(OnChannel(1), Sound("techno.wav"));
    EXPECT_EQ(ChannelField(1, &Sound::FChannel::Position), 0.0);
    // Darken fades out within a few ms; then techno is heard alone.
    const std::vector<float> Out = Render(2048);
    // Index 4000 is frame 2000 of the interleaved output, late enough for darken's fade to be
    // over, so only techno's value at music volume 40000 remains.
    EXPECT_NEAR(Out[4000], 1000.0f / 32768.0f * Sound::VolumeToGain(40000), 1e-6f);
}

TEST_F(FSoundSystemTest, WithMusicOffTheTracksLoadButNothingPlays)
{
    System->ApplyAudioSettings({false, true, true, 65535, 32767, 65535}, 1);
    System->StartMusic();
    // With music off, StartMusic still loads the tracks into slots 1 and 3, while slot 0 stays
    // empty. It leaves Track at 0 and channel 1 free.
    EXPECT_EQ(System->Track, 0);
    EXPECT_EQ(OnChannel(1), nullptr);
    EXPECT_NE(System->MusicSlots[1], nullptr);
    EXPECT_NE(System->MusicSlots[3], nullptr);
    EXPECT_EQ(System->MusicSlots[0], nullptr);
    System->RestoreMusicTrack();
    EXPECT_EQ(OnChannel(1), nullptr);
    // A surprise's track and its end keep the track in step, silently.
    System->SetMusicTrack(2);
    EXPECT_EQ(System->Track, 2);
    EXPECT_EQ(OnChannel(1), nullptr);
    System->RestoreMusicTrack();
    // Restoring returns to the previous track, which is 0 here because track 2 began from silence.
    EXPECT_EQ(System->Track, 0);
    EXPECT_EQ(OnChannel(1), nullptr);
    System->SetMusicTrack(3);
    System->StartMusic();
    EXPECT_EQ(OnChannel(1), nullptr);
    System->SetMusicTrack(1);
    EXPECT_EQ(OnChannel(1), nullptr);
}

TEST(SoundSystemMusic, TracksMayBeMp3)
{
    const std::optional<std::vector<uint8_t>> Mp3 = Fixture::MakeSilentMp3(0.5);
    if (!Mp3)
    {
        // Making the MP3 needs an external encoder; when it is absent the test is skipped.
        GTEST_SKIP() << "lame is not installed";
    }
    Fixture::FSoundGlobalsGuard Guard;
    // MP3 data stored under a .wav name, so the track is decoded by its content.
    FResourceArchive Archive = Fixture::FArchiveBuilder().Add("common/data/sound/techno.wav", *Mp3).Open();
    FSoundSystem System(Archive);
    System.Mixer.DeviceRate = 22050;
    // The system is never published, yet StartMusic plays on its own mixer's channel 1, at index
    // 0.
    System.StartMusic();
    const std::shared_ptr<const Sound::FSample> Track = System.FindSample("techno.wav");
    ASSERT_NE(Track, nullptr);
    EXPECT_GT(Track->Samples.size(), 10000u);
    std::lock_guard Lock(System.Mixer.Mutex);
    EXPECT_EQ(System.Mixer.Channels[0].Sample, Track);
}

// The real device thread of the null back end pulls the published mixer.
TEST(SoundSystemDevice, StartPublishesAndTheDestructorWithdraws)
{
    Fixture::FSoundGlobalsGuard Guard;
    FResourceArchive Archive = Fixture::SoundArchive(Fixture::StandardSounds()).Open();
    {
        FSoundSystem System(Archive);
        // Cleared so that the checks below show Start itself publishes the system and its mixer.
        ActiveSoundSystem = nullptr;
        Sound::gMixer = nullptr;
        ASSERT_TRUE(System.Start(Sound::FDeviceSettings{false, 22050, false}, Sound::EAudioBackend::Null));
        EXPECT_EQ(ActiveSoundSystem, &System);
        EXPECT_EQ(Sound::gMixer, &System.Mixer);
        System.ApplyAudioSettings({}, 1);
        System.StartMusic();
        ASSERT_EQ(Sound::GetChannelSerial(1), 1u);
        bool bMoved = false;
        // Polls up to 300 times at 10 ms each, about three seconds, for the device thread to move
        // channel 1 past position 0.
        for (int Try = 0; Try < 300 && !bMoved; ++Try)
        {
            std::this_thread::sleep_for(10ms);
            std::lock_guard Lock(System.Mixer.Mutex);
            bMoved = System.Mixer.Channels[0].Position > 0.0;
        }
        EXPECT_TRUE(bMoved);
    }
    // Leaving the scope destroys the system, which withdraws both globals before the guard
    // restores them.
    EXPECT_EQ(ActiveSoundSystem, nullptr);
    EXPECT_EQ(Sound::gMixer, nullptr);
}
} // namespace
