/*
 * Runs the audio option pages against a published sound system built over the demo game's archive,
 * with a mixer rate set but no device. Each test checks both the edited Settings and what reached
 * the mixer channels. Pick and Escape queue the scripted steps before a page function runs.
 * ChannelVolume and OnChannel read a channel, numbered from 1, under the mixer's mutex.
 */
#include "OptionsFixture.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"

namespace
{
using namespace OptionsTest;

// A sound system over the demo game's sounds, published, its mixer without
// a device: the channel records show what the pages changed.
class AudioPages : public OptionsPages
{
protected:
    FResourceArchive Archive;
    std::unique_ptr<FSoundSystem> System;

    void SetUp() override
    {
        ASSERT_TRUE(Archive.Open(DemoGameFolder() / "qz-data.rsc"));
        System = std::make_unique<FSoundSystem>(Archive);
        System->Mixer.DeviceRate = 22050;
        System->Publish();
        // The fixture's starting audio settings are applied before any page runs.
        ApplyAudioToSoundSystem(Settings);
    }

    // The sound system is released in TearDown, before the fixture's members are destroyed.
    void TearDown() override { System.reset(); }

    int32_t ChannelVolume(uint32_t Channel)
    {
        std::lock_guard Lock(System->Mixer.Mutex);
        return System->Mixer.Channels[Channel - 1].Volume;
    }

    const Sound::FSample* OnChannel(uint32_t Channel)
    {
        std::lock_guard Lock(System->Mixer.Mutex);
        return System->Mixer.Channels[Channel - 1].Sample.get();
    }
};

TEST_F(AudioPages, VolumeSlidersStoreTheirLastValueAndReachTheMixer)
{
    struct FCase
    {
        int32_t Stored;
        int32_t RightTaps;
        int32_t Expected;
    };
    // 32767 opens at 49 and is stored back as 32112; the ends stay.
    const FCase Cases[] = {{32767, 0, 32112}, {65535, 0, 65535}, {0, 0, 0}, {32767, 1, 35388}};
    for (const FCase& Case : Cases)
    {
        Script = {};
        Settings.Audio.SoundFxVolume = Case.Stored;
        for (int32_t Tap = 0; Tap < Case.RightTaps; ++Tap)
        {
            Script.Tap(&FMenuKeys::bRight).Wait(12);
        }
        Escape();
        RunVolumeMenu(Context(), Settings, "/Audio/FX", &Sound::FAudioSettings::SoundFxVolume);
        EXPECT_EQ(Settings.Audio.SoundFxVolume, Case.Expected);
        EXPECT_EQ(ChannelVolume(2), Case.Expected);
        EXPECT_EQ(ChannelVolume(16), Case.Expected);
    }
}

TEST_F(AudioPages, TheRootLeadsToTheVoicesVolume)
{
    // Options, Audio, "Sound FX, Voices", "Tune Voices Volume", one tap left.
    Pick(StandardPage(), 1);
    Pick(StandardPage(), 1);
    Pick(StandardPage(), 3);
    Script.Tap(&FMenuKeys::bLeft).Wait(12);
    Escape();
    Escape();
    Escape();
    Escape();
    RunOptionsMenu(Context(), Settings, false);
    // One tap left takes the voices volume from 100 to 95, stored as 95 * 65535 / 100 = 62258.
    EXPECT_EQ(Settings.Audio.VoicesVolume, 95 * 65535 / 100);
    EXPECT_EQ(ChannelVolume(5), 95 * 65535 / 100);
    // Fewer frames pumped than scripted shows the pages were left by the escapes, not by running
    // out of script.
    EXPECT_LT(Script.FramesPumped(), Script.Frames.size());
}

TEST_F(AudioPages, MusicOffAndOnAgainStartsTheFirstTrack)
{
    System->SetMusicTrack(2);
    ASSERT_EQ(System->Track, 2);
    Pick(StandardPage(), 0);
    Pick(StandardPage(), 1) /* volume row while off: nothing */;
    Pick(StandardPage(), 0);
    Escape();
    RunMusicMenu(Context(), Settings);
    EXPECT_TRUE(Settings.Audio.bMusic);
    // Turning music back on restarts at track 1, whose sample on channel 1 is techno.wav; turning
    // it off sets track 0 and empties channel 1.
    EXPECT_EQ(System->Track, 1);
    EXPECT_EQ(OnChannel(1), System->FindSample("techno.wav").get());

    Script = {};
    Pick(StandardPage(), 0);
    Escape();
    RunMusicMenu(Context(), Settings);
    EXPECT_FALSE(Settings.Audio.bMusic);
    EXPECT_EQ(System->Track, 0);
    EXPECT_EQ(OnChannel(1), nullptr);
}

TEST_F(AudioPages, SwitchesReachTheSoundSystemAndLockTheirRows)
{
    // Sound FX off, its volume row does nothing; voices off and on; voice
    // type Russian.
    Pick(StandardPage(), 0);
    Pick(StandardPage(), 1);
    Pick(StandardPage(), 2);
    Pick(StandardPage(), 4);
    Pick(StandardPage(), 2);
    Pick(StandardPage(), 4);
    Pick(StandardPage(), 1);
    Escape();
    RunSoundMenu(Context(), Settings);
    EXPECT_FALSE(Settings.Audio.bSoundFx);
    EXPECT_TRUE(Settings.Audio.bVoices);
    EXPECT_EQ(Settings.VoiceType, 2);
    EXPECT_EQ(System->VoiceType, 2);
    EXPECT_FALSE(System->Audio.bSoundFx);
    EXPECT_EQ(ChannelVolume(2), 0) << "effects are silent while switched off";
    EXPECT_LT(Script.FramesPumped(), Script.Frames.size());
}

// SetMusicMenuItems rewrites the text and help of the two rows in place from
// Settings.Audio.bMusic.
TEST_F(OptionsPages, MusicRowsFollowTheSwitch)
{
    FMenu Menu;
    Menu.Items.resize(2);
    Settings.Audio.bMusic = false;
    SetMusicMenuItems(Menu, Settings);
    EXPECT_EQ(Menu.Items[0].Text, "Music : OFF");
    EXPECT_EQ(Menu.Items[0].Help, "Select to activate Music.");
    EXPECT_EQ(Menu.Items[1].Help, "Music is desactivated.");
    Settings.Audio.bMusic = true;
    SetMusicMenuItems(Menu, Settings);
    EXPECT_EQ(Menu.Items[0].Text, "Music : ON");
    EXPECT_EQ(Menu.Items[0].Help, "Select to desactivate Music.");
    EXPECT_EQ(Menu.Items[1].Help, "");
}

TEST_F(OptionsPages, DeviceRowsChangeTheirFieldsWithoutASoundSystem)
{
    Settings.SoundDevice.Frequency = 44100;
    // Row 2 toggles eight-bit, row 3 steps the frequency and row 4 toggles mono; with no sound
    // system the pages still store the fields.
    for (uint64_t Row : {2, 3, 3, 3, 4})
    {
        Pick(StandardPage(), Row);
    }
    Escape();
    RunAudioMenu(Context(), Settings);
    EXPECT_TRUE(Settings.SoundDevice.bEightBit);
    EXPECT_EQ(Settings.SoundDevice.Frequency, 11025u) << "44100, 11025, 22050, 11025";
    EXPECT_TRUE(Settings.SoundDevice.bMono);
}
} // namespace
