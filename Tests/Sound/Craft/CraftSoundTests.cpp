#include "Sound/System/SoundSystemFixture.h"

#include "Sound/Dsp/MixerLaws.h"
#include "Support/SoundBuilder.h"

#include <cmath>

namespace
{
// The fixture's weapon sounds last 2205 frames, a tenth of a second.
constexpr uint32_t ShortSoundFrames = 2205;

FWeaponSounds LoopedGun()
{
    return FWeaponSounds{"fire.wav", "", "fire-end.wav", "no-ammo.wav", true};
}

FWeaponSounds StartedGun()
{
    return FWeaponSounds{"fire.wav", "fire-start.wav", "fire-end.wav", "no-ammo.wav", false};
}

class FCraftSoundTest : public FSoundSystemTest
{
protected:
    void SetUp() override
    {
        FSoundSystemTest::SetUp();
        System->ApplyAudioSettings({true, true, true, 65535, 32767, 65535}, 1);
    }

    // Plays through the sound on the channel until it has ended.
    void RenderPast(uint32_t Frames) { Render(Frames + 1); }

    uint32_t Serial(uint32_t Channel) { return Sound::GetChannelSerial(Channel); }
};

struct FEngineCase
{
    const char* Name;
    int32_t Effects;
    float Speed;
    float TopSpeed;
    int32_t Volume;
};

class FEngineVolumeTest : public FCraftSoundTest, public testing::WithParamInterface<FEngineCase>
{
};

TEST_P(FEngineVolumeTest, VolumeFollowsTheSpeed)
{
    System->ApplyAudioSettings({true, true, true, 65535, GetParam().Effects, 65535}, 1);
    System->UpdateEngineSound(GetParam().Speed, GetParam().TopSpeed, false, false);
    EXPECT_EQ(OnChannel(4), Sound("qz-motor.wav"));
    EXPECT_TRUE(ChannelField(4, &Sound::FChannel::bLoop));
    EXPECT_EQ(ChannelField(4, &Sound::FChannel::Volume), GetParam().Volume);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FEngineVolumeTest,
                         testing::Values(FEngineCase{"Still", 32767, 0.0f, 8.0f, 10922},
                                         FEngineCase{"TopSpeed", 32767, 8.0f, 8.0f, 32767},
                                         FEngineCase{"HalfSpeed", 32767, 4.0f, 8.0f, 10922 + 21845 / 2},
                                         FEngineCase{"NoTopSpeed", 32767, 5.0f, 0.0f, 10922},
                                         FEngineCase{"AboveTopSpeed", 32767, 12.0f, 8.0f, 43689},
                                         FEngineCase{"ClampedByTheMixer", 32767, 1e30f, 8.0f, 65535},
                                         FEngineCase{"Backwards", 32767, -8.0f, 8.0f, 10922},
                                         FEngineCase{"EffectsOff", 0, 8.0f, 8.0f, 0}),
                         [](const auto& Info) { return Info.param.Name; });

// The hum heard in the output grows with the speed.
TEST_F(FCraftSoundTest, EngineHumIsLouderAtSpeed)
{
    System->UpdateEngineSound(0.0f, 8.0f, false, false);
    const float Still = Render(2048)[4000];
    System->UpdateEngineSound(8.0f, 8.0f, false, false);
    const float Fast = Render(2048)[4000];
    const float Motor = 6000.0f / 32768.0f;
    EXPECT_NEAR(Still, Motor * Sound::VolumeToGain(10922), 1e-6f);
    EXPECT_NEAR(Fast, Motor * Sound::VolumeToGain(32767), 1e-6f);
    EXPECT_GT(Fast, Still);
}

TEST_F(FCraftSoundTest, StartingPlaysTheStartSoundOnceWhenWanted)
{
    System->UpdateEngineSound(0.0f, 8.0f, true, false);
    EXPECT_EQ(OnChannel(4), nullptr);
    Mixer().SetVolume(4, 100);
    System->UpdateEngineSound(0.0f, 8.0f, true, true);
    EXPECT_EQ(OnChannel(4), Sound("start-engine.wav"));
    EXPECT_EQ(ChannelField(4, &Sound::FChannel::Volume), 32767);
    EXPECT_FALSE(ChannelField(4, &Sound::FChannel::bLoop));
    const uint32_t Started = Serial(4);
    System->UpdateEngineSound(0.0f, 8.0f, true, true);
    EXPECT_EQ(Serial(4), Started);
    // Once started the hum takes over only when the start sound has ended.
    System->UpdateEngineSound(0.0f, 8.0f, false, false);
    EXPECT_EQ(OnChannel(4), Sound("start-engine.wav"));
    RenderPast(ShortSoundFrames);
    System->UpdateEngineSound(0.0f, 8.0f, false, false);
    EXPECT_EQ(OnChannel(4), Sound("qz-motor.wav"));
}

TEST_F(FCraftSoundTest, LoopedFireSoundRunsWhileHeldAndEndsWithItsEndSound)
{
    const FWeaponSounds Gun = LoopedGun();
    System->UpdateWeaponSound(Gun, true, true, 10.0f);
    EXPECT_EQ(OnChannel(2), Sound("fire.wav"));
    EXPECT_TRUE(ChannelField(2, &Sound::FChannel::bLoop));
    EXPECT_EQ(ChannelField(2, &Sound::FChannel::Priority), 191u);
    const uint32_t Firing = Serial(2);
    for (int Call = 0; Call < 3; ++Call)
    {
        RenderPast(ShortSoundFrames);
        System->UpdateWeaponSound(Gun, true, true, 10.0f);
        EXPECT_EQ(Serial(2), Firing);
    }
    System->UpdateWeaponSound(Gun, false, true, 10.0f);
    EXPECT_EQ(OnChannel(2), Sound("fire-end.wav"));
    EXPECT_FALSE(ChannelField(2, &Sound::FChannel::bLoop));
    EXPECT_FALSE(System->bWeaponLoopRunning);
    // The fire sound was cut into the fade list, not left playing.
    EXPECT_EQ(Mixer().FadeList.size(), 1u);
    const uint32_t Ending = Serial(2);
    System->UpdateWeaponSound(Gun, false, true, 10.0f);
    EXPECT_EQ(Serial(2), Ending);
}

TEST_F(FCraftSoundTest, StartSoundPlaysToItsEndBeforeTheFireSound)
{
    const FWeaponSounds Gun = StartedGun();
    System->UpdateWeaponSound(Gun, true, true, 10.0f);
    EXPECT_EQ(OnChannel(2), Sound("fire-start.wav"));
    EXPECT_TRUE(System->bWeaponStartBegun);
    Render(ShortSoundFrames / 2);
    System->UpdateWeaponSound(Gun, true, true, 10.0f);
    EXPECT_EQ(OnChannel(2), Sound("fire-start.wav"));
    RenderPast(ShortSoundFrames);
    // The call at which the start sound has ended plays nothing.
    System->UpdateWeaponSound(Gun, true, true, 10.0f);
    EXPECT_EQ(OnChannel(2), nullptr);
    EXPECT_FALSE(System->bWeaponStartBegun);
    EXPECT_TRUE(System->bWeaponLoopRunning);
    System->UpdateWeaponSound(Gun, true, true, 10.0f);
    EXPECT_EQ(OnChannel(2), Sound("fire.wav"));
    EXPECT_FALSE(ChannelField(2, &Sound::FChannel::bLoop));
    // A fire sound that does not loop starts again once it has ended.
    const uint32_t FirstShot = Serial(2);
    System->UpdateWeaponSound(Gun, true, true, 10.0f);
    EXPECT_EQ(Serial(2), FirstShot);
    RenderPast(ShortSoundFrames);
    System->UpdateWeaponSound(Gun, true, true, 10.0f);
    EXPECT_EQ(OnChannel(2), Sound("fire.wav"));
    EXPECT_NE(Serial(2), FirstShot);
    // Released after the last shot ended: the end sound.
    RenderPast(ShortSoundFrames);
    System->UpdateWeaponSound(Gun, false, true, 10.0f);
    EXPECT_EQ(OnChannel(2), Sound("fire-end.wav"));
}

TEST_F(FCraftSoundTest, EmptyAmmunitionRestartsTheNoAmmoSoundAtEveryCall)
{
    for (const FWeaponSounds& Gun : {LoopedGun(), StartedGun()})
    {
        uint32_t Last = 0;
        for (int Call = 0; Call < 3; ++Call)
        {
            System->UpdateWeaponSound(Gun, true, true, 0.0f);
            EXPECT_EQ(OnChannel(2), Sound("no-ammo.wav"));
            EXPECT_NE(Serial(2), Last);
            Last = Serial(2);
        }
        EXPECT_FALSE(System->bWeaponLoopRunning);
        EXPECT_FALSE(System->bWeaponStartBegun);
    }
}

TEST_F(FCraftSoundTest, WithoutAnAmmunitionEntryTheTriggerClicks)
{
    const FWeaponSounds Gun = LoopedGun();
    System->UpdateWeaponSound(Gun, true, true, 10.0f);
    ASSERT_TRUE(System->bWeaponLoopRunning);
    // The entry is gone while the loop runs: the loop stops for the click.
    System->UpdateWeaponSound(Gun, true, false, 0.0f);
    EXPECT_FALSE(System->bWeaponLoopRunning);
    EXPECT_EQ(OnChannel(2), Sound("no-ammo.wav"));
    // While the click plays, holding on does not restart it.
    const uint32_t Click = Serial(2);
    System->UpdateWeaponSound(Gun, true, false, 0.0f);
    EXPECT_EQ(Serial(2), Click);
    RenderPast(ShortSoundFrames);
    System->UpdateWeaponSound(Gun, true, false, 0.0f);
    EXPECT_NE(Serial(2), Click);

    // Released with the loop running: the loop stops, and no end sound.
    System->UpdateWeaponSound(Gun, true, true, 10.0f);
    System->UpdateWeaponSound(Gun, false, false, 0.0f);
    EXPECT_EQ(OnChannel(2), nullptr);
    EXPECT_TRUE(System->bWeaponLoopRunning);
}

TEST_F(FCraftSoundTest, SwitchingWeaponsEndsAStartSound)
{
    const FWeaponSounds Gun = StartedGun();
    System->UpdateWeaponSound(Gun, true, true, 10.0f);
    ASSERT_TRUE(System->bWeaponStartBegun);
    System->PlayWeaponSwitch();
    EXPECT_FALSE(System->bWeaponStartBegun);
    EXPECT_EQ(OnChannel(2), Sound("weapon-switch.wav"));
    System->UpdateWeaponSound(Gun, true, true, 10.0f);
    EXPECT_EQ(OnChannel(2), Sound("fire-start.wav"));
    System->PlayScream();
    EXPECT_FALSE(System->bWeaponStartBegun);
    EXPECT_EQ(OnChannel(2), Sound("aaaa.wav"));
}

struct FOneShotCase
{
    const char* Name;
    void (FSoundSystem::*Play)();
    const char* File;
    uint32_t Channel;
    uint32_t Priority;
};

class FOneShotTest : public FCraftSoundTest, public testing::WithParamInterface<FOneShotCase>
{
};

TEST_P(FOneShotTest, PlaysItsFileOnItsChannel)
{
    const FOneShotCase& Case = GetParam();
    // What the channel played before is cut; any-channel sounds take the
    // first free channel instead.
    System->PlayOnChannel(System->FindSample("qz-motor.wav"), Case.Channel, true, false);
    Mixer().SetPan(Case.Channel, 9000);
    (System.get()->*Case.Play)();
    const uint32_t Channel = Case.Channel == 1 ? 2 : Case.Channel;
    EXPECT_EQ(OnChannel(Channel), Sound(Case.File));
    EXPECT_EQ(ChannelField(Channel, &Sound::FChannel::Priority), Case.Priority);
    EXPECT_FALSE(ChannelField(Channel, &Sound::FChannel::bLoop));
    EXPECT_EQ(ChannelField(Channel, &Sound::FChannel::Volume), 32767);
}

// Channel 1 in the table stands for "any channel" (mask 0xFFFF), which finds
// channel 1 busy here and takes channel 2.
INSTANTIATE_TEST_SUITE_P(
    Effects, FOneShotTest,
    testing::Values(FOneShotCase{"Fade", &FSoundSystem::PlayFade, "fade.wav", 1, 191},
                    FOneShotCase{"Electric", &FSoundSystem::PlayElectric, "electric.wav", 1, 191},
                    FOneShotCase{"WeaponSwitch", &FSoundSystem::PlayWeaponSwitch, "weapon-switch.wav", 2, 191},
                    FOneShotCase{"Scream", &FSoundSystem::PlayScream, "aaaa.wav", 2, 191},
                    FOneShotCase{"PickupHeavy", &FSoundSystem::PlayPickupHeavy, "pickup-heavy.wav", 3, 191},
                    FOneShotCase{"Money", &FSoundSystem::PlayMoney, "money.wav", 3, 191},
                    FOneShotCase{"ShieldAlarm", &FSoundSystem::PlayShieldAlarm, "shield-alarm.wav", 3, 127}),
    [](const auto& Info) { return Info.param.Name; });

TEST_F(FCraftSoundTest, AnyChannelEffectsCentreTheirPan)
{
    Mixer().SetPan(1, -12000);
    System->PlayFade();
    EXPECT_EQ(OnChannel(1), Sound("fade.wav"));
    EXPECT_EQ(ChannelField(1, &Sound::FChannel::Pan), 0);
}

TEST_F(FCraftSoundTest, StopCraftSoundsStopsWeaponAndEngineOnly)
{
    for (uint32_t Channel = 1; Channel <= 5; ++Channel)
    {
        System->PlayOnChannel(System->FindSample("qz-motor.wav"), Channel, true, false);
    }
    System->StopCraftSounds();
    for (uint32_t Channel = 1; Channel <= 5; ++Channel)
    {
        EXPECT_EQ(OnChannel(Channel) != nullptr, Channel != 2 && Channel != 4) << Channel;
    }
}

// With all 16 channels busy, a sound takes a channel only from one of no
// higher priority, and then the one with the least time left.
TEST_F(FCraftSoundTest, PrioritiesHoldWhenAllChannelsAreBusy)
{
    const auto Long = Fixture::MakeConstantSample({0.1f}, 44100, 22050);
    const auto Short = Fixture::MakeConstantSample({0.1f}, 4410, 22050);
    for (uint32_t Channel = 1; Channel <= 16; ++Channel)
    {
        ASSERT_EQ(Mixer().Play(Channel == 9 ? Short : Long, false, 200, Sound::ChannelBit(Channel), std::nullopt,
                               std::nullopt, 0.0f),
                  Channel);
    }
    System->PlayFade();
    for (uint32_t Channel = 1; Channel <= 16; ++Channel)
    {
        EXPECT_NE(OnChannel(Channel), Sound("fade.wav")) << Channel;
    }
    for (uint32_t Channel : {6u, 9u, 12u})
    {
        Mixer().Stop(Sound::ChannelBit(Channel));
        Mixer().Play(Channel == 9 ? Short : Long, false, 150, Sound::ChannelBit(Channel), std::nullopt, std::nullopt,
                     0.0f);
    }
    System->PlayElectric();
    EXPECT_EQ(OnChannel(9), Sound("electric.wav"));
    // A fixed channel is always taken: the front end stops it first.
    System->PlayShieldAlarm();
    EXPECT_EQ(OnChannel(3), Sound("shield-alarm.wav"));
    // Music at 255 takes channel 1 from anything.
    System->StartMusic();
    EXPECT_EQ(OnChannel(1), Sound("techno.wav"));
    // Another craft's weapon at priority 100 finds nothing it may take.
    SetListenerPosition(0.0f, 0.0f, 0.0f);
    FSoundHandle Handle;
    bool bFiring = false;
    const FSoundSource Near{10.0f, 0.0f, 0.0f, 0xFFE0, 100};
    System->UpdateWeaponSoundAt(LoopedGun(), bFiring, Handle, true, 5.0f, Near);
    EXPECT_EQ(Handle.Channel, 0u);
    EXPECT_TRUE(bFiring);
}

class FOtherCraftTest : public FCraftSoundTest
{
protected:
    FSoundHandle Handle;
    bool bFiring = false;

    void SetUp() override
    {
        FCraftSoundTest::SetUp();
        SetListenerPosition(0.0f, 0.0f, 0.0f);
    }

    bool Update(const FWeaponSounds& Gun, bool bTrigger, float Amount, float X)
    {
        return System->UpdateWeaponSoundAt(Gun, bFiring, Handle, bTrigger, Amount,
                                           FSoundSource{X, 0.0f, 0.0f, 0x0F00, 120});
    }
};

TEST_F(FOtherCraftTest, FarCraftsAreNotHeard)
{
    Handle = FSoundHandle{0, 0};
    EXPECT_FALSE(Update(LoopedGun(), true, 5.0f, 900.0f));
    EXPECT_EQ(Handle.Channel, 0u);
    EXPECT_TRUE(bFiring);
    for (uint32_t Channel = 1; Channel <= 16; ++Channel)
    {
        EXPECT_EQ(OnChannel(Channel), nullptr);
    }
}

TEST_F(FOtherCraftTest, ShotsArePlacedOnTheClassChannelsAndRepeat)
{
    const FWeaponSounds Gun = LoopedGun();
    EXPECT_FALSE(Update(Gun, true, 5.0f, -500.0f));
    ASSERT_EQ(Handle.Channel, 9u);
    EXPECT_EQ(OnChannel(9), Sound("fire.wav"));
    EXPECT_FALSE(ChannelField(9, &Sound::FChannel::bLoop));
    EXPECT_EQ(ChannelField(9, &Sound::FChannel::Priority), 120u);
    // 500 px: three quarters of the way to silence from 400 px.
    EXPECT_EQ(ChannelField(9, &Sound::FChannel::Volume), (800 - 500) * 32767 / 400);
    // Left of the listener.
    EXPECT_LT(ChannelField(9, &Sound::FChannel::Pan), 0);
    EXPECT_GT(ChannelField(9, &Sound::FChannel::LowPass), 0.0f);
    // A looping weapon waits for its shot to end, then fires again on the
    // channel it had.
    const uint32_t Shot = Handle.Serial;
    EXPECT_TRUE(Update(Gun, true, 5.0f, -500.0f));
    EXPECT_EQ(Handle.Serial, Shot);
    RenderPast(ShortSoundFrames);
    EXPECT_FALSE(Update(Gun, true, 5.0f, -500.0f));
    EXPECT_EQ(Handle.Channel, 9u);
    EXPECT_NE(Handle.Serial, Shot);
    // Released while the shot plays: nothing yet; after it: the end sound.
    EXPECT_TRUE(Update(Gun, false, 5.0f, -500.0f));
    EXPECT_TRUE(bFiring);
    RenderPast(ShortSoundFrames);
    EXPECT_FALSE(Update(Gun, false, 5.0f, -500.0f));
    EXPECT_FALSE(bFiring);
    EXPECT_EQ(OnChannel(Handle.Channel), Sound("fire-end.wav"));
}

TEST_F(FOtherCraftTest, ANonLoopingWeaponReplacesItsShotOnTheSameChannel)
{
    FWeaponSounds Gun = StartedGun();
    Gun.FireSound = "";
    EXPECT_FALSE(Update(Gun, true, 5.0f, 100.0f));
    ASSERT_EQ(OnChannel(9), Sound("fire-start.wav"));
    // While the shot plays the next one takes its channel, not a free one.
    EXPECT_TRUE(Update(Gun, true, 5.0f, 100.0f));
    EXPECT_EQ(Handle.Channel, 9u);
    // Without ammunition only the click, and only once the shot has ended.
    const uint32_t Shot = Handle.Serial;
    EXPECT_TRUE(Update(Gun, true, 0.0f, 100.0f));
    EXPECT_EQ(Handle.Serial, Shot);
    RenderPast(ShortSoundFrames);
    EXPECT_FALSE(Update(Gun, true, 0.0f, 100.0f));
    EXPECT_EQ(OnChannel(Handle.Channel), Sound("no-ammo.wav"));
    // The end sound belongs to looping weapons only.
    RenderPast(ShortSoundFrames);
    Update(Gun, false, 5.0f, 100.0f);
    EXPECT_FALSE(bFiring);
    EXPECT_EQ(Sound::GetChannelSerial(Handle.Channel), 0u);
}
} // namespace
