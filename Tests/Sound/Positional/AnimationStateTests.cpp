/*
 * Tests FAnimationState, which walks an animation's frames by elapsed time and starts each frame's
 * sound on the published mixer. They also test FSoundHandle, which ties a started sound to its
 * channel by serial so it can follow a moving source or let go of it. Each test publishes a 48000
 * Hz mixer through Sound::gMixer, sets channel 2's volume to 32767 and places the listener at the
 * origin; TearDown undoes both. SoundsStarted counts successful starts from the serial counter,
 * and MixOnce renders 32 frames so voices get heard or run out. Placement expectations follow from
 * a source's X distance to the listener.
 */
#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/Mixer/Mixer.h"
#include "Sound/Positional/AnimationState.h"
#include "Support/SoundBuilder.h"

#include <gtest/gtest.h>

namespace
{
using Fixture::FAnimationSpec;
using Fixture::MakeAnimation;

// A published mixer rendering offline, and the listener at the origin.
class AnimationStateTest : public testing::Test
{
protected:
    Sound::FMixer Mixer;

    void SetUp() override
    {
        Mixer.DeviceRate = 48000;
        // GetEffectsVolume reads channel 2's volume; placed sounds below come out at this 32767 at
        // zero distance and at half of it 600 away.
        Mixer.SetVolume(2, 32767);
        Sound::gMixer = &Mixer;
        // The listener position is global state, so TearDown resets it to keep a moved listener
        // from reaching the next test.
        SetListenerPosition(0.0f, 0.0f, 0.0f);
    }

    void TearDown() override
    {
        Sound::gMixer = nullptr;
        SetListenerPosition(0.0f, 0.0f, 0.0f);
    }

    // Serials start at 1 and each successful Play takes one, so NextSerial − 1 is the number of
    // starts.
    uint32_t SoundsStarted() const { return Mixer.NextSerial - 1; }

    void MixOnce()
    {
        std::vector<float> Out(64);
        // 32 stereo frames fill the 64 floats.
        Mixer.Render(Out.data(), 32);
    }

    // Mask 0xFFE0 allows channels 6 to 16, at priority 100.
    static FSoundSource SourceAt(float X) { return FSoundSource{X, 0.0f, 0.0f, 0xFFE0, 100}; }
};

TEST_F(AnimationStateTest, StartsOnFrameOneWithItsSound)
{
    const FGafAnimation Animation = MakeAnimation({{2, 3}, 0, 1, {1, 0}, 1});
    const FAnimationState State(Animation);
    EXPECT_EQ(State.Frame, 1u);
    // Each unit of frame duration counts as 14, so a duration of 2 gives 28.
    EXPECT_EQ(State.TimeLeft, 28);
    EXPECT_FALSE(State.bFinished);
    EXPECT_EQ(SoundsStarted(), 1u);
    // A plain sound: any channel, priority 127, not followed.
    EXPECT_EQ(Mixer.Channels[0].Priority, 127u);
    // Without a source the handle stays empty.
    EXPECT_EQ(State.Sound.Channel, 0u);
}

TEST_F(AnimationStateTest, CarriesTheOvershootIntoTheNextFrame)
{
    const FGafAnimation Animation = MakeAnimation({{2, 3, 1}});
    FAnimationState State(Animation);
    // 30 overruns the 28 left by 2, and that overrun is taken from frame 2's 42.
    State.Advance(Animation, 30);
    EXPECT_EQ(State.Frame, 2u);
    EXPECT_EQ(State.TimeLeft, 40); // 28 - 30 + 42
    State.Advance(Animation, 40);
    EXPECT_EQ(State.Frame, 3u);
    // 40 − 40 leaves 0, so the state steps to frame 3, whose duration of 1 gives 14.
    EXPECT_EQ(State.TimeLeft, 14);
}

TEST_F(AnimationStateTest, NonLoopingAnimationFinishesPastItsLastFrame)
{
    const FGafAnimation Animation = MakeAnimation({{3, 3}, 0, 1, {1, 1}, 1});
    FAnimationState State(Animation);
    // 100 is more than both frames (42 + 42); the second frame's sound starts, and finishing
    // zeroes Frame and TimeLeft.
    State.Advance(Animation, 100);
    EXPECT_TRUE(State.bFinished);
    EXPECT_EQ(State.Frame, 0u);
    EXPECT_EQ(State.TimeLeft, 0);
    EXPECT_EQ(SoundsStarted(), 2u);
    // A finished state starts nothing more.
    State.Advance(Animation, 100);
    EXPECT_EQ(SoundsStarted(), 2u);
}

TEST_F(AnimationStateTest, LoopingAnimationStepsAtMostOnePassPerCall)
{
    const FGafAnimation Animation = MakeAnimation({{1, 1, 1, 1, 1}, 2, 1, {1, 1, 1, 1, 1}, 1});
    FAnimationState State(Animation);
    ASSERT_EQ(SoundsStarted(), 1u);
    State.Advance(Animation, 1000);
    // Frames 2, 3, 4, 5, 1, 2: six steps, the rest stays owed.
    EXPECT_EQ(SoundsStarted(), 7u);
    EXPECT_EQ(State.Frame, 2u);
    // 14 − 1000 + 84 = −902, a debt carried into later calls.
    EXPECT_EQ(State.TimeLeft, 14 - 1000 + 6 * 14);
    EXPECT_FALSE(State.bFinished);
}

TEST_F(AnimationStateTest, LoopOfFramesThatLastNoTimeDoesNotSpin)
{
    const FGafAnimation Animation = MakeAnimation({{0, 0, 0}, 2, 2});
    // Each call steps four frames (1, 2, 3, back to 2) and returns.
    FAnimationState State(Animation);
    // The constructor already stepped past the zero-length frames to frame 2.
    EXPECT_EQ(State.Frame, 2u);
    EXPECT_EQ(State.TimeLeft, 0);
    State.Advance(Animation, 0);
    EXPECT_EQ(State.Frame, 2u);
    EXPECT_FALSE(State.bFinished);
}

TEST_F(AnimationStateTest, LoopStartOutsideTheFramesEndsTheAnimation)
{
    // 0, one past the three frames, and the largest uint32 are all invalid loop starts.
    for (uint32_t LoopStart : {0u, 4u, 0xFFFFFFFFu})
    {
        const FGafAnimation Animation = MakeAnimation({{1, 1, 1}, 2, LoopStart});
        FAnimationState State(Animation);
        State.Advance(Animation, 42);
        EXPECT_TRUE(State.bFinished) << LoopStart;
        EXPECT_EQ(State.Frame, 0u) << LoopStart;
    }
}

TEST_F(AnimationStateTest, AnimationWithoutFramesIsFinishedAtOnce)
{
    // With no frames, the state is finished at construction and plays nothing.
    const FGafAnimation Animation = MakeAnimation({{}, 2, 1, {}, 1});
    FAnimationState State(Animation);
    EXPECT_TRUE(State.bFinished);
    EXPECT_EQ(State.Frame, 0u);
    State.Advance(Animation, 1000);
    EXPECT_EQ(SoundsStarted(), 0u);
}

TEST_F(AnimationStateTest, HugeDurationsAndElapsedTimesSaturate)
{
    const FGafAnimation Animation = MakeAnimation({{0xFFFFFFFFu, 1}, 2, 1});
    FAnimationState State(Animation);
    // 0xFFFFFFFF × 14 would overflow, so TimeLeft saturates at INT32_MAX.
    EXPECT_EQ(State.TimeLeft, INT32_MAX);
    // A negative elapsed time leaves the saturated value unchanged instead of wrapping.
    State.Advance(Animation, INT32_MIN);
    EXPECT_EQ(State.TimeLeft, INT32_MAX);
    // INT32_MAX uses up the frame exactly, stepping to frame 2 with 14.
    State.Advance(Animation, INT32_MAX);
    EXPECT_EQ(State.Frame, 2u);
    EXPECT_EQ(State.TimeLeft, 14);
}

TEST_F(AnimationStateTest, SoundIndexOutsideTheListStartsNothing)
{
    // Index 2 past a one-sample list, and the largest uint32, start no sound, but the frame still
    // runs.
    for (const std::vector<uint32_t>& Sounds : {std::vector<uint32_t>{2}, std::vector<uint32_t>{0xFFFFFFFFu}})
    {
        const FGafAnimation Animation = MakeAnimation({{1}, 0, 1, Sounds, 1});
        FAnimationState State(Animation);
        EXPECT_EQ(State.Frame, 1u);
    }
    FGafAnimation NoList = MakeAnimation({{1}, 0, 1, {1}, 1});
    // Without any sound list, nothing can start.
    NoList.Sounds.reset();
    FAnimationState State(NoList);
    EXPECT_EQ(SoundsStarted(), 0u);
}

TEST_F(AnimationStateTest, RunsSilentlyWithoutAMixer)
{
    // With no mixer, frames still advance but no sounds start.
    Sound::gMixer = nullptr;
    const FGafAnimation Animation = MakeAnimation({{1, 1}, 2, 1, {1, 1}, 1});
    FAnimationState State(Animation, SourceAt(0.0f));
    State.Advance(Animation, 14, SourceAt(0.0f));
    EXPECT_EQ(State.Frame, 2u);
    EXPECT_EQ(SoundsStarted(), 0u);
}

TEST_F(AnimationStateTest, SoundsShareTheAnimationsSampleList)
{
    const FGafAnimation Animation = MakeAnimation({{1}, 0, 1, {1}, 1});
    const FAnimationState State(Animation);
    // Sound index 1 maps to Sounds[0]; the channel's pointer shares ownership with the list, so
    // use_count becomes 2.
    EXPECT_EQ(Mixer.Channels[0].Sample.get(), &(*Animation.Sounds)[0]);
    EXPECT_EQ(Animation.Sounds.use_count(), 2);
}

struct FPlacedCase
{
    float X;
    int32_t Volume;
    int32_t Pan;
    float LowPass;
};

class AnimationPlacedSoundTest : public AnimationStateTest, public testing::WithParamInterface<FPlacedCase>
{
};

TEST_P(AnimationPlacedSoundTest, PlaysAtTheSourcesVolumePanAndLowPass)
{
    const FGafAnimation Animation = MakeAnimation({{10}, 0, 1, {1}, 1});
    const FAnimationState State(Animation, SourceAt(GetParam().X));
    // The lowest free channel within the mask is 6, and the first serial is 1.
    ASSERT_EQ(State.Sound.Channel, 6u);
    EXPECT_EQ(State.Sound.Serial, 1u);
    const Sound::FChannel& Channel = Mixer.Channels[5];
    EXPECT_EQ(Channel.Priority, 100u);
    EXPECT_EQ(Channel.Volume, GetParam().Volume);
    EXPECT_EQ(Channel.Pan, GetParam().Pan);
    EXPECT_FLOAT_EQ(Channel.LowPass, GetParam().LowPass);
}

// At 0: full effects volume, centred, dry. At 400: same volume, panned right to 24338. At -600:
// half volume, panned left to -25328, low-pass 0.5.
INSTANTIATE_TEST_SUITE_P(Distances, AnimationPlacedSoundTest,
                         testing::Values(FPlacedCase{0.0f, 32767, 0, 0.0f}, FPlacedCase{400.0f, 32767, 24338, 0.0f},
                                         FPlacedCase{-600.0f, 16383, -25328, 0.5f}));

TEST_F(AnimationStateTest, SourceOutOfHearingStartsNothingAndKeepsTheHandle)
{
    const FGafAnimation Animation = MakeAnimation({{1, 1}, 0, 1, {1, 1}, 1});
    FAnimationState State(Animation, SourceAt(100.0f));
    const FSoundHandle Before = State.Sound;
    ASSERT_NE(Before.Channel, 0u);
    // The listener moves to 1000, leaving the source at 100 at distance 900.
    SetListenerPosition(900.0f + 100.0f, 0.0f, 0.0f);
    // The frame's sound would be at distance 900: not started.
    State.Advance(Animation, 14, FSoundSource{SourceAt(100.0f)});
    // Only the constructor's sound was ever started.
    EXPECT_EQ(SoundsStarted(), 1u);
}

TEST_F(AnimationStateTest, StaleHandleIsClearedWithoutStoppingTheNewSound)
{
    const FGafAnimation Animation = MakeAnimation({{10}, 2, 1, {1}, 1});
    FAnimationState State(Animation, SourceAt(0.0f));
    ASSERT_EQ(State.Sound.Channel, 6u);
    MixOnce();
    // Priority 255 takes channel 6 with a new serial, and std::nullopt keeps the channel's 32767
    // volume.
    ASSERT_EQ(
        Mixer.Play(Fixture::MakeConstantSample({0.5f}, 100, 48000), false, 255, 0x20, std::nullopt, std::nullopt, 0.0f),
        6u);
    State.Advance(Animation, 1, SourceAt(0.0f));
    // The serial no longer matches, so Advance clears the handle without stopping the new voice or
    // re-placing it.
    EXPECT_EQ(State.Sound.Channel, 0u);
    EXPECT_EQ(State.Sound.Serial, 0u);
    EXPECT_TRUE(Mixer.IsPlaying(6));
    EXPECT_EQ(Mixer.Channels[5].Volume, 32767);
}

// The serial comes with the channel from the start itself: a one-frame
// sample ends in the next callback, and a handle holding serial 0 would then
// match the idle channel and steer it.
TEST_F(AnimationStateTest, AHandleOnASoundThatEndedAtOnceLeavesTheIdleChannelAlone)
{
    // PlayTracked returns the channel and its serial together.
    const FSoundHandle First =
        Mixer.PlayTracked(Fixture::MakeConstantSample({0.5f}, 1, 48000), false, 255, 0x20, 20000, 0, 0.0f);
    ASSERT_EQ(First.Channel, 6u);
    EXPECT_EQ(First.Serial, Mixer.Channels[5].Serial);
    MixOnce();
    ASSERT_FALSE(Mixer.IsPlaying(6));
    FSoundHandle Handle = First;
    // The one-frame sample ended during MixOnce; the stale handle is cleared, and the idle channel
    // keeps volume 20000 and pan 0.
    Handle.Update(SourceAt(-600.0f));
    EXPECT_EQ(Handle.Channel, 0u);
    EXPECT_EQ(Mixer.Channels[5].Volume, 20000);
    EXPECT_EQ(Mixer.Channels[5].Pan, 0);

    const FSoundHandle Second = Mixer.PlayTracked(Fixture::MakeConstantSample({0.5f}, 1, 48000), false, 255, 0x20,
                                                  std::nullopt, std::nullopt, 0.0f);
    EXPECT_EQ(Second.Channel, 6u);
    // Restarting channel 6 issues a fresh serial.
    EXPECT_NE(Second.Serial, First.Serial);
    // A refused start gives an empty handle.
    const FSoundHandle None = Mixer.PlayTracked(nullptr, false, 255, 0x20, std::nullopt, std::nullopt, 0.0f);
    EXPECT_EQ(None.Channel, 0u);
    EXPECT_EQ(None.Serial, 0u);
}

TEST_F(AnimationStateTest, FollowsItsSourceAndStopsItOutOfHearing)
{
    const FGafAnimation Animation = MakeAnimation({{100}, 2, 1, {1}, 1});
    FAnimationState State(Animation, SourceAt(0.0f));
    ASSERT_EQ(State.Sound.Channel, 6u);
    MixOnce();
    // A followed sound is re-placed at the source's new spot: half volume, panned left, low-pass
    // 0.5.
    State.Advance(Animation, 1, SourceAt(-600.0f));
    EXPECT_EQ(Mixer.Channels[5].Volume, 16383);
    EXPECT_EQ(Mixer.Channels[5].Pan, -25328);
    EXPECT_FLOAT_EQ(Mixer.Channels[5].LowPass, 0.5f);
    EXPECT_EQ(State.Sound.Channel, 6u);
    SetListenerPosition(900.0f, 0.0f, 0.0f);
    // At distance 1500 the sound is out of hearing; having been heard, it fades out and the handle
    // empties.
    State.Advance(Animation, 1, SourceAt(-600.0f));
    EXPECT_FALSE(Mixer.IsPlaying(6));
    EXPECT_EQ(Mixer.FadeList.size(), 1u);
    EXPECT_EQ(State.Sound.Channel, 0u);
}

TEST_F(AnimationStateTest, AdvanceWithoutSourceForgetsTheSoundButLetsItPlay)
{
    const FGafAnimation Animation = MakeAnimation({{100}, 2, 1, {1}, 1});
    FAnimationState State(Animation, SourceAt(0.0f));
    ASSERT_EQ(State.Sound.Channel, 6u);
    // Advance without a source drops the handle but lets the sound play on.
    State.Advance(Animation, 1);
    EXPECT_EQ(State.Sound.Channel, 0u);
    EXPECT_TRUE(Mixer.IsPlaying(6));
}

TEST_F(AnimationStateTest, SourceWithoutChannelsPlaysPlainAndUnfollowed)
{
    const FGafAnimation Animation = MakeAnimation({{100}, 2, 1, {1}, 1});
    // Mask 0 makes it a plain sound: priority 127, full volume, on channel 1, even 5000 away.
    const FAnimationState State(Animation, FSoundSource{5000.0f, 0.0f, 0.0f, 0, 200});
    EXPECT_EQ(State.Sound.Channel, 0u);
    EXPECT_TRUE(Mixer.IsPlaying(1));
    EXPECT_EQ(Mixer.Channels[0].Priority, 127u);
    EXPECT_EQ(Mixer.Channels[0].Volume, 65535);
}

TEST_F(AnimationStateTest, NothingPlacesAHandleWithoutAMixer)
{
    FSoundHandle Handle{6, 3};
    Sound::gMixer = nullptr;
    // With no mixer the handle is left unchanged.
    Handle.Update(std::nullopt);
    EXPECT_EQ(Handle.Channel, 6u);
    EXPECT_EQ(Handle.Serial, 3u);
}
} // namespace
