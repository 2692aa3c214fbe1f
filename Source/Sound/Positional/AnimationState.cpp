/*
 * Steps a GAF animation's frames by elapsed game time and starts the sound that each entered frame
 * carries. TimeLeft holds the milliseconds remaining in the current frame. Advance subtracts the
 * elapsed time and enters frames while TimeLeft is zero or below, playing each new frame's sound.
 * It then keeps the last tracked positional sound placed for the source. The constructor advances
 * by 0 ms, which enters frame 1 from Frame 0. Running past the last frame either loops to
 * LoopStart or finishes the state.
 */
#include "Sound/Positional/AnimationState.h"

#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/Mixer/Mixer.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Frame durations are stored in the game's 14-ms ticks.
constexpr int32_t TickMs = 14;
// Bit of Animation.Flags that sends playback back to LoopStart after the last frame instead of
// finishing.
constexpr uint32_t LoopFlag = 2;
constexpr uint32_t PlainSoundPriority = 127;

// Durations come from files: the sum saturates instead of wrapping.
int32_t AddSaturated(int32_t Value, int64_t Delta)
{
    // The sum is taken in 64 bits before clamping, so it cannot overflow. For example, TimeLeft
    // -10 plus a 3-tick frame (42 ms) gives 32.
    return static_cast<int32_t>(std::clamp<int64_t>(Value + Delta, INT32_MIN, INT32_MAX));
}

// Sample n (1-based) of the animation's sound list, sharing the list.
std::shared_ptr<const Sound::FSample> FrameSample(const FGafAnimation& Animation, const FGafFrame& Frame)
{
    // Bit 0 of EventFlags marks a frame sound, and EventValue is its 1-based index. An EventValue
    // of 0 or past the list's end gives no sound.
    if (!(Frame.EventFlags & 1) || !Animation.Sounds || Frame.EventValue < 1 ||
        Frame.EventValue > Animation.Sounds->size())
    {
        return nullptr;
    }
    // The aliasing constructor points at the one element but shares ownership of the whole list,
    // which keeps the sample alive while the mixer plays it.
    return std::shared_ptr<const Sound::FSample>(Animation.Sounds, &(*Animation.Sounds)[Frame.EventValue - 1]);
}
} // namespace

FAnimationState::FAnimationState(const FGafAnimation& Animation, const std::optional<FSoundSource>& Source)
    : bFinished(Animation.Frames.empty())
{
    // With no frames, bFinished is already true and this returns at once. Otherwise TimeLeft 0
    // makes the loop enter frame 1.
    Advance(Animation, 0, Source);
}

void FAnimationState::Finish()
{
    Frame = 0;
    TimeLeft = 0;
    bFinished = true;
    // Only forgets the handle; the mixer is not called, so a sound already started is left to play
    // out.
    Sound.Clear();
}

bool FAnimationState::EnterNextFrame(const FGafAnimation& Animation)
{
    const size_t FrameCount = Animation.Frames.size();
    ++Frame;
    if (Frame > FrameCount)
    {
        // With 5 frames and LoopStart 2, leaving frame 5 gives 6 > 5, so Frame becomes 2. Without
        // the flag Frame becomes 0 and the state finishes.
        Frame = (Animation.Flags & LoopFlag) ? Animation.LoopStart : 0;
    }
    if (Frame == 0 || Frame > FrameCount)
    {
        Finish();
        return false;
    }
    // Adds the frame's length rather than setting it, so an overshoot from the previous frame
    // shortens this one.
    TimeLeft = AddSaturated(TimeLeft, int64_t{Animation.Frames[Frame - 1].Duration} * TickMs);
    return true;
}

void FAnimationState::PlayFrameSound(const FGafAnimation& Animation, const std::optional<FSoundSource>& Source)
{
    Sound::FMixer* Mixer = Sound::gMixer;
    if (!Mixer)
    {
        return;
    }
    // Frame is at least 1 here, because this runs only after EnterNextFrame has returned true.
    std::shared_ptr<const Sound::FSample> Sample = FrameSample(Animation, Animation.Frames[Frame - 1]);
    if (!Sample)
    {
        return;
    }
    // A sound without a positional source plays untracked on any channel and leaves the Sound
    // handle as it was.
    if (!Source || Source->ChannelMask == 0)
    {
        Mixer->Play(std::move(Sample), false, PlainSoundPriority, Sound::AllChannels, std::nullopt, std::nullopt, 0.0f);
        return;
    }
    const int32_t Volume = Source->VolumeAt(Sound::GetEffectsVolume());
    if (Volume <= 0)
    {
        return;
    }
    // Replaces the handle, so only the newest positional sound of this animation is followed by
    // later Update calls.
    Sound = Mixer->PlayTracked(std::move(Sample), false, Source->Priority, Source->ChannelMask, Volume, Source->PanAt(),
                               Source->LowPassAt());
}

void FAnimationState::Advance(const FGafAnimation& Animation, int32_t ElapsedMs,
                              const std::optional<FSoundSource>& Source)
{
    if (bFinished)
    {
        return;
    }
    TimeLeft = AddSaturated(TimeLeft, -int64_t{ElapsedMs});
    // Frames that last no time would step forever: one pass over the frames
    // per call at most, and any debt left carries over to the next call.
    const size_t StepLimit = Animation.Frames.size() + 1;
    for (size_t Steps = 0; TimeLeft <= 0 && Steps < StepLimit; ++Steps)
    {
        if (!EnterNextFrame(Animation))
        {
            return;
        }
        PlayFrameSound(Animation, Source);
    }
    // Runs even when no frame changed, so a playing sound follows a moving source. It is skipped
    // when the animation finishes at 107.
    Sound.Update(Source);
}
