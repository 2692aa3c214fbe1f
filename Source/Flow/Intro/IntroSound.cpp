/*
 * Puts the film's MP3 audio on music channel 1 and afterwards gives the channel its music volume
 * back, restarting menu music if a track was current beforehand. Both functions do nothing without
 * an active sound system.
 */
#include "Flow/Intro/IntroSound.h"

#include "Resources/Audio/SoundSamples.h"
#include "Sound/System/SoundSystem.h"
#include "Video/IntroFile.h"

#include <memory>

namespace
{
constexpr uint16_t Mp3FormatTag = 0x55;
constexpr uint32_t MusicChannelMask = 1;
constexpr uint32_t MusicChannel = 1;
constexpr uint32_t FilmPriority = 255;
constexpr int32_t FullVolume = 65535;
} // namespace

FIntroSound StartIntroSound(const FIntroFile& Intro)
{
    FSoundSystem* System = ActiveSoundSystem;
    if (!System)
    {
        return {};
    }
    FIntroSound Sound;
    // Read before RestoreMusicTrack runs.
    Sound.bMusicWasOn = System->Track != 0;
    System->RestoreMusicTrack();
    if (Intro.AudioFormat != Mp3FormatTag)
    {
        // Audio that is not MP3 still returns bMusicWasOn, so EndIntroSound restarts the menu
        // music.
        return Sound;
    }
    if (std::optional<Sound::FSample> Track = DecodeSoundInMemory(Intro.Audio))
    {
        System->Mixer.Play(std::make_shared<const Sound::FSample>(std::move(*Track)), false, FilmPriority,
                           MusicChannelMask, FullVolume, 0, 0.0f);
    }
    return Sound;
}

void EndIntroSound(const FIntroSound& Sound)
{
    FSoundSystem* System = ActiveSoundSystem;
    if (!System)
    {
        return;
    }
    System->Mixer.Stop(MusicChannelMask);
    // Needed because the film played at full volume on this channel.
    System->Mixer.SetVolume(MusicChannel, System->Audio.MusicVolume);
    if (Sound.bMusicWasOn)
    {
        System->StartMusic();
    }
}
