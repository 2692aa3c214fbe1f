/*
 * Controls the mixer's channels from the game thread: each operation takes the mutex, clamps its
 * arguments and edits the channel records that the render pass reads. Starting a sound picks a
 * channel by mask and priority, moves whatever played there into the fade list so it dies away
 * instead of stopping dead, and stamps a fresh serial. Ambience changes rebuild the reverb from
 * the stored settings and the device rate.
 */
#include "Sound/Mixer/Mixer.h"

#include "Sound/Mixer/Device.h"

#include <algorithm>

namespace Sound
{
namespace
{
bool IsValidChannel(uint32_t Channel)
{
    return Channel >= 1 && Channel <= ChannelCount;
}

int32_t ClampVolume(int32_t Volume)
{
    return std::clamp(Volume, 0, 65535);
}

int32_t ClampPan(int32_t Pan)
{
    return std::clamp(Pan, -32767, 32767);
}

bool IsPlayable(const FSample* Sample)
{
    // A sample with zero channels, or with fewer values than one frame, is unplayable, so a
    // request to play it plays nothing.
    return Sample && Sample->Channels != 0 && SampleFrames(*Sample) >= 1;
}
} // namespace

FMixer::FMixer()
{
    // Reserved once so that cutting voices never allocates, on either thread.
    FadeList.reserve(FadeListLimit);
}

FMixer::~FMixer()
{
    CloseDevice();
}

uint32_t FMixer::Play(std::shared_ptr<const FSample> Sample, bool bLoop, uint32_t Priority, uint32_t Mask,
                      std::optional<int32_t> Volume, std::optional<int32_t> Pan, float LowPass)
{
    return PlayTracked(std::move(Sample), bLoop, Priority, Mask, Volume, Pan, LowPass).Channel;
}

FSoundHandle FMixer::PlayTracked(std::shared_ptr<const FSample> Sample, bool bLoop, uint32_t Priority, uint32_t Mask,
                                 std::optional<int32_t> Volume, std::optional<int32_t> Pan, float LowPass)
{
    std::lock_guard Lock(Mutex);
    // DeviceRate 0 means no device is open, so nothing starts and the empty handle {0, 0} is
    // returned.
    if (DeviceRate == 0 || !IsPlayable(Sample.get()))
    {
        return {};
    }
    const std::optional<uint32_t> Chosen = ChooseChannel(Mask, Priority);
    if (!Chosen)
    {
        return {};
    }
    FChannel& Channel = Channels[*Chosen];
    // Cutting first moves any sound still playing on the chosen channel into the fade list.
    CutChannel(Channel);
    Channel.Sample = std::move(Sample);
    Channel.Position = 0.0;
    Channel.bLoop = bLoop;
    Channel.Priority = Priority;
    Channel.LowPass = std::clamp(LowPass, 0.0f, 1.0f);
    // A fresh voice state leaves bGainsSet false, so the first mix starts at the target gains
    // instead of fading in.
    Channel.Voice = FVoiceState{};
    // When volume or pan is absent, the channel keeps the value left by earlier calls.
    if (Volume)
    {
        Channel.Volume = ClampVolume(*Volume);
    }
    if (Pan)
    {
        Channel.Pan = ClampPan(*Pan);
    }
    // Serials count up from 1 across all channels, so a handle's serial names one particular
    // start; the handle's channel number is 1-based.
    Channel.Serial = NextSerial++;
    return FSoundHandle{*Chosen + 1, Channel.Serial};
}

std::optional<uint32_t> FMixer::ChooseChannel(uint32_t Mask, uint32_t Priority) const
{
    // First choice: the lowest-numbered free channel in the mask, whatever its priority.
    for (uint32_t i = 0; i < ChannelCount; ++i)
    {
        if ((Mask & (1u << i)) && !Channels[i].Sample)
        {
            return i;
        }
    }
    // When every masked channel is busy, take the one with the lowest priority not above the
    // request, breaking ties by the least time left; on an exact tie the earlier index wins.
    // Example: masked channels at priorities 5 and 3 with a request of 4: the first is skipped as
    // higher and the second is taken. With no candidate the result is nullopt and nothing plays.
    std::optional<uint32_t> Best;
    for (uint32_t i = 0; i < ChannelCount; ++i)
    {
        const FChannel& Candidate = Channels[i];
        if (!(Mask & (1u << i)) || Candidate.Priority > Priority)
        {
            continue;
        }
        if (!Best || Candidate.Priority < Channels[*Best].Priority ||
            (Candidate.Priority == Channels[*Best].Priority &&
             Candidate.RemainingSeconds() < Channels[*Best].RemainingSeconds()))
        {
            Best = i;
        }
    }
    return Best;
}

void FMixer::CutChannel(FChannel& Channel)
{
    // Only a voice that has been mixed at least once is faded; a voice that was never heard is
    // simply dropped.
    if (Channel.Sample && Channel.Voice.bGainsSet)
    {
        // When the list is full the oldest fading voice goes, so the push stays within the
        // reserved capacity.
        if (FadeList.size() >= FadeListLimit)
        {
            FadeList.erase(FadeList.begin());
        }
        // The channel's index comes from its address within Channels; its reverb send is frozen
        // here for the whole fade.
        const uint32_t Bit = 1u << static_cast<uint32_t>(&Channel - Channels.data());
        FadeList.push_back(FFadingVoice{Channel.Sample, Channel.Position, Channel.bLoop, Channel.LowPass,
                                        (ReverbMask & Bit) != 0, Channel.Voice});
    }
    Channel.Sample.reset();
}

void FMixer::Stop(uint32_t Mask)
{
    std::lock_guard Lock(Mutex);
    for (uint32_t i = 0; i < ChannelCount; ++i)
    {
        // Mask bits above channel 16 are ignored.
        if (Mask & (1u << i))
        {
            CutChannel(Channels[i]);
        }
    }
}

void FMixer::SetVolume(uint32_t Channel, int32_t Volume)
{
    std::lock_guard Lock(Mutex);
    if (IsValidChannel(Channel))
    {
        Channels[Channel - 1].Volume = ClampVolume(Volume);
    }
}

void FMixer::SetPan(uint32_t Channel, int32_t Pan)
{
    std::lock_guard Lock(Mutex);
    if (IsValidChannel(Channel))
    {
        Channels[Channel - 1].Pan = ClampPan(Pan);
    }
}

void FMixer::SetLowPass(uint32_t Channel, float LowPass)
{
    std::lock_guard Lock(Mutex);
    if (IsValidChannel(Channel))
    {
        Channels[Channel - 1].LowPass = std::clamp(LowPass, 0.0f, 1.0f);
    }
}

bool FMixer::IsPlaying(uint32_t Channel)
{
    std::lock_guard Lock(Mutex);
    return IsValidChannel(Channel) && Channels[Channel - 1].Sample != nullptr;
}

void FMixer::SetAmbience(const std::optional<FAmbience>& Ambience, uint32_t Mask)
{
    std::lock_guard Lock(Mutex);
    // Without an ambience the old room settings stay stored, but the reverb is switched off.
    bAmbienceOn = Ambience.has_value();
    if (Ambience)
    {
        AmbienceRoom = Ambience->Room;
        AmbienceDamping = Ambience->Damping;
        AmbienceWet = Ambience->Wet;
    }
    ReverbMask = Mask;
    // A new reverb is always built, so the old tail is dropped even when the preset is unchanged.
    RebuildReverb();
}

void FMixer::RebuildReverb()
{
    // Without a device there is no rate to build at; opening a device calls this again once its
    // rate is known.
    if (bAmbienceOn && DeviceRate != 0)
    {
        Reverb = std::make_unique<FReverb>(DeviceRate, AmbienceRoom, AmbienceDamping, AmbienceWet);
    }
    else
    {
        Reverb.reset();
    }
}
} // namespace Sound
