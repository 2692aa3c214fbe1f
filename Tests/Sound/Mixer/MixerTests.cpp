/*
 * Tests how Sound::FMixer turns played samples into interleaved output frames at a set device
 * rate. They also cover how it picks and steals channels, hands out serials, fades stopped voices,
 * pauses, quantises to eight bits and feeds its reverb. Each fixture test sets the rate to 48000
 * Hz, starts voices with Play and pulls frames through Render. Several cases are parameter tables
 * whose expected numbers are worked from the gain, interpolation and priority rules. Some tests
 * read internals directly (Channels, FadeList, NextSerial, Reverb), and one publishes the mixer
 * through Sound::gMixer and clears it again before returning.
 */
#include "Sound/Dsp/MixerLaws.h"
#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/Mixer/Mixer.h"
#include "Support/SoundBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using Fixture::MakeConstantSample;
using Fixture::MakeSample;

// The mixer rendered offline at a set device rate, as the device thread
// would pull it.
class MixerTest : public testing::Test
{
protected:
    // Default-constructed; with no DeviceRate it refuses every Play (see MixerWithoutDevice), so
    // SetUp must set the rate before a test plays anything.
    Sound::FMixer Mixer;

    // Every expected figure assumes 48000 Hz; for example, a 48000 Hz sample then advances exactly
    // one sample frame per device frame.
    void SetUp() override { Mixer.DeviceRate = 48000; }

    std::vector<float> Render(uint32_t Frames)
    {
        // Two floats per frame in stereo, one in mono; the -9 fill means any slot Render leaves
        // unwritten shows up as a value no test expects.
        std::vector<float> Out(static_cast<size_t>(Frames) * (Mixer.Settings.bMono ? 1 : 2), -9.0f);
        Mixer.Render(Out.data(), Frames);
        return Out;
    }

    // A long constant sample on one channel, at full volume and centred
    // unless told otherwise.
    uint32_t PlayDc(float Value, uint32_t Channel, int32_t Volume = 65535, int32_t Pan = 0, bool bLoop = true)
    {
        // One second of a constant value at priority 100 with no low-pass; ChannelBit makes only
        // the given 1-based channel eligible, so the result is that channel's number or 0.
        return Mixer.Play(MakeConstantSample({Value}, 48000, 48000), bLoop, 100, Sound::ChannelBit(Channel), Volume,
                          Pan, 0.0f);
    }
};

// One row of the gain table: Volume (0 to 65535) and Pan (-32767 to 32767) in, and the expected
// left and right output for a 0.5 sample out.
struct FGainCase
{
    const char* Name;
    int32_t Volume;
    int32_t Pan;
    float Left;
    float Right;
};

class MixerGainTest : public MixerTest, public testing::WithParamInterface<FGainCase>
{
};

// A new voice starts right at its target gains, so the first frames show the
// laws exactly: 0.5 x volume gain x pan factor.
TEST_P(MixerGainTest, ConstantSampleComesOutAtTheLawsGain)
{
    // The mask allows channel 3 only, so a successful start must return 3.
    ASSERT_EQ(PlayDc(0.5f, 3, GetParam().Volume, GetParam().Pan), 3u);
    const std::vector<float> Out = Render(64);
    for (size_t Frame = 0; Frame < 64; ++Frame)
    {
        // Stereo output is interleaved: Out[2n] is frame n's left side and Out[2n + 1] its right
        // side.
        ASSERT_NEAR(Out[2 * Frame], GetParam().Left, 1e-6f) << Frame;
        ASSERT_NEAR(Out[2 * Frame + 1], GetParam().Right, 1e-6f) << Frame;
    }
}

// Expected rows: 65280 already counts as unit gain, 32767 gives a factor of 0.49831046, and 255 is
// silent. Pan 100 moves neither side, while ±32767 silences the far side. In the last row, pan
// 16384 scales only the left side by the same 0.4983 factor, on top of the half-volume factor.
INSTANTIATE_TEST_SUITE_P(
    Laws, MixerGainTest,
    testing::Values(FGainCase{"Full", 65535, 0, 0.5f, 0.5f}, FGainCase{"UnitFrom65280", 65280, 0, 0.5f, 0.5f},
                    FGainCase{"Half", 32767, 0, 0.5f * 0.49831046f, 0.5f * 0.49831046f},
                    FGainCase{"BelowAudible", 255, 0, 0.0f, 0.0f}, FGainCase{"SlightPan", 65535, 100, 0.5f, 0.5f},
                    FGainCase{"HardRight", 65535, 32767, 0.0f, 0.5f}, FGainCase{"HardLeft", 65535, -32767, 0.5f, 0.0f},
                    FGainCase{"HalfRightAtHalfVolume", 32767, 16384, 0.5f * 0.49831046f * 0.49831046f,
                              0.5f * 0.49831046f}),
    [](const testing::TestParamInfo<FGainCase>& Info) { return Info.param.Name; });

TEST_F(MixerTest, MonoOutputIgnoresPanAndAveragesTheSides)
{
    Mixer.Settings.bMono = true;
    // Hard right pan, yet mono output is each frame's average of the stereo sample's sides: (0.25
    // + 0.75) / 2 = 0.5.
    ASSERT_NE(Mixer.Play(MakeConstantSample({0.25f, 0.75f}, 1000, 48000), true, 0, 1, 65535, 32767, 0.0f), 0u);
    const std::vector<float> Out = Render(16);
    // Mono gives exactly one float per rendered frame.
    ASSERT_EQ(Out.size(), 16u);
    for (float Value : Out)
    {
        EXPECT_FLOAT_EQ(Value, 0.5f);
    }
}

TEST_F(MixerTest, StereoSampleKeepsItsSidesAndMonoSampleFeedsBoth)
{
    // The stereo sample on channel 1 and a mono 0.125 on channel 2 add up: left 0.25 + 0.125 =
    // 0.375, right 0.75 + 0.125 = 0.875.
    ASSERT_EQ(Mixer.Play(MakeConstantSample({0.25f, 0.75f}, 1000, 48000), true, 0, 1, 65535, 0, 0.0f), 1u);
    ASSERT_EQ(PlayDc(0.125f, 2), 2u);
    const std::vector<float> Out = Render(4);
    EXPECT_FLOAT_EQ(Out[0], 0.375f);
    EXPECT_FLOAT_EQ(Out[1], 0.875f);
}

TEST_F(MixerTest, GainsGlideTowardANewVolume)
{
    PlayDc(0.5f, 1);
    // Eight frames at the starting gain come first, so the volume change below has to glide from 1
    // instead of starting fresh at its target.
    Render(8);
    Mixer.SetVolume(1, 0);
    const std::vector<float> Out = Render(2);
    // Each frame the gain moves a fraction s of the way to its target; from 1 toward 0 that is 1 −
    // s, then (1 − s) − s(1 − s).
    const float Smoothing = Sound::SmoothingPerFrame(48000);
    const float First = 1.0f + Smoothing * (0.0f - 1.0f);
    const float Second = First + Smoothing * (0.0f - First);
    EXPECT_FLOAT_EQ(Out[0], 0.5f * First);
    EXPECT_FLOAT_EQ(Out[2], 0.5f * Second);
}

// A two-frame ramp at half the device rate: each sample frame lasts two
// device frames. A one-shot holds its last frame; a loop interpolates back
// to its first.
struct FRampCase
{
    const char* Name;
    bool bLoop;
    // Expected left output for the first six device frames.
    std::array<float, 6> Expected;
};

class MixerRampTest : public MixerTest, public testing::WithParamInterface<FRampCase>
{
};

TEST_P(MixerRampTest, InterpolatesLinearlyBetweenSampleFrames)
{
    // A mono ramp from 0 to 1 at 24000 Hz moves half a sample frame per device frame.
    ASSERT_EQ(Mixer.Play(MakeSample({0.0f, 1.0f}, 1, 24000), GetParam().bLoop, 0, 1, 65535, 0, 0.0f), 1u);
    const std::vector<float> Out = Render(6);
    for (size_t Frame = 0; Frame < 6; ++Frame)
    {
        EXPECT_FLOAT_EQ(Out[2 * Frame], GetParam().Expected[Frame]) << Frame;
    }
    // After six frames the loop is still running and the one-shot has ended.
    EXPECT_EQ(Mixer.IsPlaying(1), GetParam().bLoop);
}

// One-shot: 0, 0.5, 1, then 1 held for a frame, then silence once it ends. Loop: after 1 it
// interpolates back toward frame 0 (0.5), reaches 0, and climbs again.
INSTANTIATE_TEST_SUITE_P(Ramps, MixerRampTest,
                         testing::Values(FRampCase{"OneShot", false, {0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f}},
                                         FRampCase{"Loop", true, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f}}),
                         [](const testing::TestParamInfo<FRampCase>& Info) { return Info.param.Name; });

TEST_F(MixerTest, OneShotAtTwiceTheDeviceRateLastsHalfItsFrames)
{
    // 100 frames at 96000 Hz step two sample frames per device frame, so the voice lasts 50 device
    // frames.
    ASSERT_EQ(Mixer.Play(MakeConstantSample({0.5f}, 100, 96000), false, 0, 1, 65535, 0, 0.0f), 1u);
    const std::vector<float> Out = Render(60);
    for (size_t Frame = 0; Frame < 60; ++Frame)
    {
        // Exact equality: at full gain a constant 0.5 passes unchanged, and after frame 50 the
        // ended voice leaves zeros.
        EXPECT_EQ(Out[2 * Frame], Frame < 50 ? 0.5f : 0.0f) << Frame;
    }
    EXPECT_FALSE(Mixer.IsPlaying(1));
}

TEST_F(MixerTest, LowPassSmoothsAStepWithTheAmountsCoefficient)
{
    // The last argument, 1.0, is the low-pass amount; the constant 1.0 input is a step up from a
    // filter that starts at rest.
    ASSERT_EQ(Mixer.Play(MakeConstantSample({1.0f}, 1000, 48000), true, 0, 1, 65535, 0, 1.0f), 1u);
    const std::vector<float> Out = Render(3);
    const float C = Sound::LowPassCoefficient(1.0f, 48000);
    const float First = C;
    const float Second = First + C * (1.0f - First);
    // The expected values hold the filter at C for the first two frames, then move C of the
    // remaining distance toward 1.
    EXPECT_FLOAT_EQ(Out[0], First);
    EXPECT_FLOAT_EQ(Out[1], First);
    EXPECT_FLOAT_EQ(Out[2], Second);
}

TEST_F(MixerTest, PlayClampsLowPassVolumeAndPan)
{
    // Volume above 65535, pan below -32767 and low-pass above 1 are all clamped by Play. SetVolume
    // and SetPan then clamp at the opposite ends.
    ASSERT_EQ(Mixer.Play(MakeConstantSample({1.0f}, 10, 48000), false, 0, 1, 70000, -40000, 2.5f), 1u);
    // Channels is zero-based, so channel 1 is Channels[0].
    EXPECT_EQ(Mixer.Channels[0].Volume, 65535);
    EXPECT_EQ(Mixer.Channels[0].Pan, -32767);
    EXPECT_EQ(Mixer.Channels[0].LowPass, 1.0f);
    Mixer.SetVolume(1, -5);
    Mixer.SetPan(1, 99999);
    EXPECT_EQ(Mixer.Channels[0].Volume, 0);
    EXPECT_EQ(Mixer.Channels[0].Pan, 32767);
}

TEST_F(MixerTest, PlayWithoutVolumeOrPanKeepsTheChannelsOwn)
{
    Mixer.SetVolume(4, 1234);
    Mixer.SetPan(4, -500);
    // With std::nullopt volume and pan, Play keeps the values already set on channel 4 (mask 0x8)
    // instead of resetting them.
    ASSERT_EQ(Mixer.Play(MakeConstantSample({1.0f}, 10, 48000), false, 0, 0x8, std::nullopt, std::nullopt, 0.0f), 4u);
    EXPECT_EQ(Mixer.Channels[3].Volume, 1234);
    EXPECT_EQ(Mixer.Channels[3].Pan, -500);
}

TEST_F(MixerTest, OutOfRangeChannelNumbersAreIgnored)
{
    // Channels are numbered 1 to 16; 0, 17 and the largest uint32 all fall outside that range and
    // must change nothing.
    for (uint32_t Channel : {0u, 17u, 0xFFFFFFFFu})
    {
        Mixer.SetVolume(Channel, 0);
        Mixer.SetPan(Channel, 100);
        Mixer.SetLowPass(Channel, 1.0f);
        EXPECT_FALSE(Mixer.IsPlaying(Channel));
    }
    // Untouched channels keep their defaults: volume 65535, centred, no low-pass.
    for (const Sound::FChannel& Channel : Mixer.Channels)
    {
        EXPECT_EQ(Channel.Volume, 65535);
        EXPECT_EQ(Channel.Pan, 0);
        EXPECT_EQ(Channel.LowPass, 0.0f);
    }
}

TEST_F(MixerTest, RefusesWhatCannotPlay)
{
    // A refused Play must not use up a serial.
    const uint32_t SerialBefore = Mixer.NextSerial;
    // Refused in turn: no sample, a sample with no data, one value given two channels, zero
    // channels, and a mask naming no channel.
    EXPECT_EQ(Mixer.Play(nullptr, false, 0, 0xFFFF, std::nullopt, std::nullopt, 0.0f), 0u);
    EXPECT_EQ(Mixer.Play(MakeSample({}, 1, 48000), false, 0, 0xFFFF, std::nullopt, std::nullopt, 0.0f), 0u);
    EXPECT_EQ(Mixer.Play(MakeSample({0.5f}, 2, 48000), false, 0, 0xFFFF, std::nullopt, std::nullopt, 0.0f), 0u);
    EXPECT_EQ(Mixer.Play(MakeSample({0.5f}, 0, 48000), false, 0, 0xFFFF, std::nullopt, std::nullopt, 0.0f), 0u);
    EXPECT_EQ(Mixer.Play(MakeConstantSample({0.5f}, 4, 48000), false, 0, 0, std::nullopt, std::nullopt, 0.0f), 0u);
    EXPECT_EQ(Mixer.NextSerial, SerialBefore);
    for (uint32_t Channel = 1; Channel <= 16; ++Channel)
    {
        EXPECT_FALSE(Mixer.IsPlaying(Channel));
    }
}

// Without a device rate the mixer starts nothing, but SetVolume still stores into the channel
// record. Render overwrites all 8 floats (4 stereo frames) with zeros.
TEST(MixerWithoutDevice, RefusesEveryPlayButKeepsChannelRecords)
{
    Sound::FMixer Mixer;
    EXPECT_EQ(Mixer.Play(MakeConstantSample({0.5f}, 4, 48000), true, 255, 0xFFFF, 100, 0, 0.0f), 0u);
    Mixer.SetVolume(2, 4000);
    EXPECT_EQ(Mixer.Channels[1].Volume, 4000);
    std::vector<float> Out(8, 1.0f);
    Mixer.Render(Out.data(), 4);
    EXPECT_EQ(Out, std::vector<float>(8, 0.0f));
}

TEST_F(MixerTest, FreeChannelsAreTakenLowestFirst)
{
    const auto Sample = MakeConstantSample({0.5f}, 100, 48000);
    // Channel 1 goes first, then channel 2 while channel 1 is busy.
    EXPECT_EQ(Mixer.Play(Sample, false, 0, 0xFFFF, std::nullopt, std::nullopt, 0.0f), 1u);
    EXPECT_EQ(Mixer.Play(Sample, false, 0, 0xFFFF, std::nullopt, std::nullopt, 0.0f), 2u);
    // Mask 0xFFE0 leaves out channels 1 to 5, so the lowest free channel inside it is 6.
    EXPECT_EQ(Mixer.Play(Sample, false, 0, 0xFFE0, std::nullopt, std::nullopt, 0.0f), 6u);
}

// Channels 1 to 3 busy: priority 200 with 2 s left, 200 with 1 s left, and
// the third as each case says.
struct FStealCase
{
    const char* Name;
    uint32_t ThirdPriority;
    uint32_t ThirdSeconds;
    uint32_t NewPriority;
    // The channel number Play should return, or 0 for a refusal.
    uint32_t Expected;
};

class MixerStealTest : public MixerTest, public testing::WithParamInterface<FStealCase>
{
};

TEST_P(MixerStealTest, TakesTheWeakestChannelThatIsNotAbove)
{
    const FStealCase& Case = GetParam();
    const uint32_t Priorities[] = {200, 200, Case.ThirdPriority};
    const uint32_t Seconds[] = {2, 1, Case.ThirdSeconds};
    for (uint32_t i = 0; i < 3; ++i)
    {
        // 1000 × Seconds frames at 1000 Hz last that many seconds; mask 0x7 keeps the three voices
        // on channels 1 to 3, filled in order.
        ASSERT_EQ(Mixer.Play(MakeConstantSample({0.1f}, 1000 * Seconds[i], 1000), false, Priorities[i], 0x7,
                             std::nullopt, std::nullopt, 0.0f),
                  i + 1);
    }
    const uint32_t Serial = Mixer.NextSerial;
    EXPECT_EQ(Mixer.Play(MakeConstantSample({0.2f}, 10, 1000), false, Case.NewPriority, 0x7, std::nullopt, std::nullopt,
                         0.0f),
              Case.Expected);
    // A successful steal takes exactly one serial, and a refusal takes none.
    EXPECT_EQ(Mixer.NextSerial, Case.Expected ? Serial + 1 : Serial);
}

// Rows: at 127 the newcomer is below everyone and is refused. At an equal 200, channel 2 wins with
// the least time left (1 s). A third channel at 150 goes first despite its 3 s. With 1 s on both
// channels 2 and 3, the tie goes to 2. A channel at 201, above the newcomer's 200, is never taken.
// When all three are below 255, channel 2 is picked as lowest priority, then least time.
INSTANTIATE_TEST_SUITE_P(Priorities, MixerStealTest,
                         testing::Values(FStealCase{"LowerPriorityRefused", 200, 3, 127, 0},
                                         FStealCase{"EqualTakesLeastTimeLeft", 200, 3, 200, 2},
                                         FStealCase{"LowestPriorityFirst", 150, 3, 200, 3},
                                         FStealCase{"TieGoesToLowerNumber", 200, 1, 255, 2},
                                         FStealCase{"HigherPriorityIsSkipped", 201, 1, 200, 2},
                                         FStealCase{"AboveAllQualify", 250, 1, 255, 2}),
                         [](const testing::TestParamInfo<FStealCase>& Info) { return Info.param.Name; });

TEST_F(MixerTest, SerialsStartAtOneAndGoStaleWhenTheChannelChanges)
{
    // GetChannelSerial and GetEffectsVolume read through this global; it is cleared at the end so
    // no later test reaches a destroyed fixture.
    Sound::gMixer = &Mixer;
    EXPECT_EQ(Sound::GetChannelSerial(1), 0u);
    ASSERT_EQ(PlayDc(0.5f, 1), 1u);
    EXPECT_EQ(Sound::GetChannelSerial(1), 1u);
    // Replacing the voice on the same channel issues serial 2, so anyone still holding serial 1
    // can tell it is stale.
    ASSERT_EQ(PlayDc(0.5f, 1), 1u);
    EXPECT_EQ(Sound::GetChannelSerial(1), 2u);
    Mixer.Stop(0x1);
    // A stopped channel reports serial 0, just like channel numbers outside 1 to 16.
    EXPECT_EQ(Sound::GetChannelSerial(1), 0u);
    EXPECT_EQ(Sound::GetChannelSerial(0), 0u);
    EXPECT_EQ(Sound::GetChannelSerial(17), 0u);
    Mixer.SetVolume(2, 777);
    // The effects volume reported is channel 2's volume.
    EXPECT_EQ(Sound::GetEffectsVolume(), 777);
    Sound::gMixer = nullptr;
    EXPECT_EQ(Sound::GetChannelSerial(1), 0u);
    // With no mixer published, both queries return 0.
    EXPECT_EQ(Sound::GetEffectsVolume(), 0);
}

TEST_F(MixerTest, StoppingAnUnheardVoiceCutsItWithoutAFade)
{
    PlayDc(0.5f, 1);
    // Stopped before any Render, so nothing was heard and there is nothing to fade out.
    Mixer.Stop(0x1);
    EXPECT_TRUE(Mixer.FadeList.empty());
    EXPECT_FALSE(Mixer.IsPlaying(1));
}

TEST_F(MixerTest, StoppedVoiceDecaysWithTheFadeFactorAndLeaves)
{
    PlayDc(0.5f, 1);
    // Four rendered frames make the voice heard, so Stop moves it to FadeList instead of cutting
    // it.
    Render(4);
    Mixer.Stop(0x1);
    ASSERT_EQ(Mixer.FadeList.size(), 1u);
    const float Fade = Sound::FadePerFrame(48000);
    std::vector<float> Out = Render(2);
    // Each frame multiplies the faded level by FadePerFrame once.
    EXPECT_FLOAT_EQ(Out[0], 0.5f * Fade);
    EXPECT_FLOAT_EQ(Out[2], 0.5f * Fade * Fade);
    // Below 0.0001 after ln(10000) x 144 = 1327 frames.
    Render(1300);
    // 2 + 1300 = 1302 frames of fading is still short of the 1327 threshold; the next 100 frames
    // pass it and the voice is dropped.
    EXPECT_EQ(Mixer.FadeList.size(), 1u);
    Render(100);
    EXPECT_TRUE(Mixer.FadeList.empty());
}

TEST_F(MixerTest, EvictedHeardVoiceFadesOutUnderTheNewOne)
{
    PlayDc(0.5f, 1);
    Render(1);
    // Priority 255 evicts the heard loop on channel 1; because it was heard, it fades instead of
    // being cut.
    ASSERT_EQ(Mixer.Play(MakeConstantSample({0.25f}, 100, 48000), false, 255, 0x1, 65535, 0, 0.0f), 1u);
    ASSERT_EQ(Mixer.FadeList.size(), 1u);
    const std::vector<float> Out = Render(1);
    // Both sound in the next frame: the new 0.25 plus the old 0.5 after one fade step.
    EXPECT_FLOAT_EQ(Out[0], 0.25f + 0.5f * Sound::FadePerFrame(48000));
}

TEST_F(MixerTest, FadeListKeepsTheNewest32)
{
    std::vector<std::shared_ptr<Sound::FSample>> Samples;
    for (int i = 0; i < 33; ++i)
    {
        Samples.push_back(MakeConstantSample({0.01f}, 48000, 48000));
        // Each voice is heard for one frame and then stopped, so each one enters FadeList.
        ASSERT_EQ(Mixer.Play(Samples.back(), true, 0, 0x1, std::nullopt, std::nullopt, 0.0f), 1u);
        Render(1);
        Mixer.Stop(0x1);
    }
    ASSERT_EQ(Mixer.FadeList.size(), 32u);
    // The oldest fade was dropped: the list holds samples 1 to 32, and a use_count of 1 shows the
    // mixer gave up its reference to sample 0.
    EXPECT_EQ(Mixer.FadeList.front().Sample, Samples[1]);
    EXPECT_EQ(Mixer.FadeList.back().Sample, Samples[32]);
    EXPECT_EQ(Samples[0].use_count(), 1);
}

TEST_F(MixerTest, FadingVoiceKeepsTheReverbSendItHadWhenCut)
{
    // The reverb mask covers channels 1 and 2, and the stop mask 0x5 cuts channels 1 and 3.
    Mixer.ReverbMask = 0x3;
    PlayDc(0.5f, 1);
    PlayDc(0.5f, 3);
    Render(1);
    Mixer.Stop(0x5);
    // Clearing the mask after the stop must not change fades already captured: channel 1's keeps
    // its send, and channel 3's never had one.
    Mixer.ReverbMask = 0;
    ASSERT_EQ(Mixer.FadeList.size(), 2u);
    EXPECT_TRUE(Mixer.FadeList[0].bReverbSend);
    EXPECT_FALSE(Mixer.FadeList[1].bReverbSend);
}

TEST_F(MixerTest, PausedMixerPlaysSilenceAndTimeStandsStill)
{
    PlayDc(0.5f, 1);
    Render(10);
    const double Position = Mixer.Channels[0].Position;
    Mixer.bPaused = true;
    // 100 stereo frames of zeros, with the read position frozen.
    EXPECT_EQ(Render(100), std::vector<float>(200, 0.0f));
    EXPECT_EQ(Mixer.Channels[0].Position, Position);
    Mixer.bPaused = false;
    Render(1);
    // Once unpaused, one frame advances by exactly 1.0, since sample and device rates match.
    EXPECT_EQ(Mixer.Channels[0].Position, Position + 1.0);
}

struct FEightBitCase
{
    float Value;
    float Expected;
};

class MixerEightBitTest : public MixerTest, public testing::WithParamInterface<FEightBitCase>
{
};

TEST_P(MixerEightBitTest, KeepsOnlyTheStepsOfAByte)
{
    Mixer.Settings.bEightBit = true;
    PlayDc(GetParam().Value, 1);
    const std::vector<float> Out = Render(2);
    EXPECT_EQ(Out[0], GetParam().Expected);
    EXPECT_EQ(Out[1], GetParam().Expected);
}

// Each value becomes floor(value × 128), clamped to -128..127, then divided by 128. For example,
// -0.3 × 128 = -38.4 floors to -39, 1.5 clamps to 127, -2 clamps to -128 (that is, -1.0), and
// -0.001 floors to -1.
INSTANTIATE_TEST_SUITE_P(Values, MixerEightBitTest,
                         testing::Values(FEightBitCase{1.5f, 127.0f / 128.0f}, FEightBitCase{-0.3f, -39.0f / 128.0f},
                                         FEightBitCase{-2.0f, -1.0f}, FEightBitCase{0.5f, 0.5f},
                                         FEightBitCase{0.001f, 0.0f}, FEightBitCase{-0.001f, -1.0f / 128.0f}));

TEST_F(MixerTest, ReverbOnlyHearsTheChannelsOfItsMask)
{
    Mixer.DeviceRate = 44100;
    // Mask 0x1 sends only channel 1 into the reverb.
    Mixer.SetAmbience(Sound::FAmbience{0.5f, 0.5f, 0.5f}, 0x1);
    ASSERT_NE(Mixer.Reverb, nullptr);
    // A one-frame impulse into the reverb on channel 1; channel 2 stays dry.
    ASSERT_EQ(Mixer.Play(MakeSample({1.0f}, 1, 44100), false, 0, 0x1, 65535, 0, 0.0f), 1u);
    // Channel 2 plays its impulse on its fifth frame, so it lands in Out[8], frame 4's left side.
    ASSERT_EQ(Mixer.Play(MakeSample({0.0f, 0.0f, 0.0f, 0.0f, 1.0f}, 1, 44100), false, 0, 0x2, 65535, 0, 0.0f), 2u);
    const std::vector<float> Out = Render(1200);
    // Dry impulses pass through at full gain.
    EXPECT_EQ(Out[0], 1.0f);
    EXPECT_EQ(Out[8], 1.0f);
    // Silence from frame 5 through 1115: no wet signal arrives before that, and channel 2, outside
    // the mask, adds no echo.
    for (size_t Frame = 5; Frame < 1116; ++Frame)
    {
        ASSERT_EQ(Out[2 * Frame], 0.0f) << Frame;
    }
    // Send (1 + 1) x 0.015 through the first comb and four all-passes, x wet.
    EXPECT_FLOAT_EQ(Out[2 * 1116], 0.015f);
    // The right side is still silent when the left's first echo arrives; it gets the same 0.015
    // twenty-three frames later.
    EXPECT_EQ(Out[2 * 1116 + 1], 0.0f);
    EXPECT_FLOAT_EQ(Out[2 * 1139 + 1], 0.015f);
}

TEST_F(MixerTest, ReverbNeedsAmbienceAndARate)
{
    // Any ambience installs a Reverb and stores the mask exactly as given.
    Mixer.SetAmbience(Sound::FAmbience{0.7f, 0.5f, 0.38f}, 0xFFEE);
    EXPECT_NE(Mixer.Reverb, nullptr);
    EXPECT_EQ(Mixer.ReverbMask, 0xFFEEu);
    // No ambience removes the Reverb.
    Mixer.SetAmbience(std::nullopt, 0xFFEE);
    EXPECT_EQ(Mixer.Reverb, nullptr);
    Mixer.bAmbienceOn = true;
    // Ambience on but no device rate: RebuildReverb leaves no Reverb.
    Mixer.DeviceRate = 0;
    Mixer.RebuildReverb();
    EXPECT_EQ(Mixer.Reverb, nullptr);
}

TEST(MixerChannel, RemainingSecondsCountsFromTheReadPosition)
{
    Sound::FChannel Channel;
    // Without a sample there is nothing left to play.
    EXPECT_EQ(Channel.RemainingSeconds(), 0.0);
    Channel.Sample = MakeConstantSample({0.0f, 0.0f}, 22050, 44100);
    Channel.Position = 11025.0;
    // (22050 − 11025) / 44100 = 0.25 s.
    EXPECT_DOUBLE_EQ(Channel.RemainingSeconds(), 0.25);
}
} // namespace
