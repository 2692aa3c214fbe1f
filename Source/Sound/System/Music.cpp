#include "Sound/System/SoundSystem.h"

namespace
{
constexpr std::array<std::string_view, FSoundSystem::TrackCount + 1> TrackFiles = {"", "techno.wav", "darken.wav",
                                                                                   "hardcore.wav"};

bool IsTrack(int32_t Track)
{
    return Track >= 1 && Track <= static_cast<int32_t>(FSoundSystem::TrackCount);
}
} // namespace

void FSoundSystem::StartMusic()
{
    if (!IsTrack(Track))
    {
        for (size_t Slot = 1; Slot < TrackFiles.size(); ++Slot)
        {
            MusicSlots[Slot] = FindSample(TrackFiles[Slot]);
        }
        if (Audio.bMusic)
        {
            PreviousTrack = Track;
            Track = 1;
        }
    }
    // With music off the track still follows the game (a surprise's track
    // and its end), but nothing plays until the music menu starts it again.
    if (!Audio.bMusic || !IsTrack(Track) || !MusicSlots[static_cast<size_t>(Track)])
    {
        return;
    }
    Mixer.SetPan(1, 0);
    Mixer.SetVolume(1, Audio.MusicVolume);
    // Priority 255 takes the channel even from the track itself, so the
    // track starts again from its beginning.
    Mixer.Play(MusicSlots[static_cast<size_t>(Track)], true, 255, Sound::ChannelBit(1), std::nullopt, std::nullopt,
               0.0f);
}

void FSoundSystem::SetMusicTrack(int32_t NewTrack)
{
    if (NewTrack == Track)
    {
        return;
    }
    Mixer.Stop(Sound::ChannelBit(1));
    PreviousTrack = Track;
    Track = NewTrack;
    StartMusic();
}

void FSoundSystem::RestoreMusicTrack()
{
    if (IsTrack(Track))
    {
        Mixer.Stop(Sound::ChannelBit(1));
        Track = PreviousTrack;
        PreviousTrack = 0;
    }
    if (Track != 0)
    {
        StartMusic();
    }
}
