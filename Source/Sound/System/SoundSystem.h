#pragma once

// The sound front end: the one object through which the game makes sound. It
// owns the mixer, loads sounds by file name from the game archive into a
// cache, gives the channels their roles and volumes, plays the music tracks,
// paces the spoken voice messages and plays the craft's own sounds.
//
// Channel roles: 1 music, 2 the player's weapon and interface effects,
// 3 alarms and pick-ups, 4 the player's engine, 5 voices, 6-16 positional
// sounds.

#include "Sound/Craft/WeaponSounds.h"
#include "Sound/Mixer/Mixer.h"
#include "Sound/Positional/SoundHandle.h"
#include "Sound/Positional/SoundSource.h"
#include "Sound/System/AudioSettings.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FResourceArchive;

// One queued voice message; times are on the game clock.
struct FVoiceRequest
{
    uint8_t Id = 0;
    int64_t Start = 0;
    uint32_t Duration = 0;
    // Start + duration + grace: until then the same id cannot be queued again.
    int64_t Expiry = 0;
    bool bPlayed = false;
};

// When the player last acted and last idled, for the occasional cheers and
// idle remarks (0 = never). Kept for the whole run, sound system or not.
struct FIdleVoiceClocks
{
    uint32_t LastActive = 0;
    uint32_t LastIdle = 0;
};

extern FIdleVoiceClocks gIdleVoiceClocks;

struct FSoundSystem
{
    static constexpr size_t VoiceCount = 49;
    static constexpr size_t TrackCount = 3;

    const FResourceArchive* Archive = nullptr;
    Sound::FMixer Mixer;
    Sound::FAudioSettings Audio;
    // 2 speaks from the "french" voice folder, anything else from "english".
    int32_t VoiceType = 1;
    std::string AmbienceFolder;
    // Lower-cased file name to sample; null for a file that is missing or
    // does not decode, so that it is read only once.
    std::unordered_map<std::string, std::shared_ptr<const Sound::FSample>> SampleCache;
    // Indexed by track number; slot 0 stays empty.
    std::array<std::shared_ptr<const Sound::FSample>, TrackCount + 1> MusicSlots;
    int32_t Track = 0;
    int32_t PreviousTrack = 0;
    std::vector<FVoiceRequest> VoiceQueue;
    // Game-clock ms until which the voice channel counts as busy; 0 = never set.
    int64_t VoiceBusyUntil = 0;
    // The player's weapon: the start sound was started and the fire sound
    // has not begun yet; the fire sound phase has begun.
    bool bWeaponStartBegun = false;
    bool bWeaponLoopRunning = false;
    explicit FSoundSystem(const FResourceArchive& SourceArchive);
    ~FSoundSystem();
    FSoundSystem(const FSoundSystem&) = delete;
    FSoundSystem& operator=(const FSoundSystem&) = delete;

    // Opens the playback device; on success this system and its mixer become
    // the published ones that game code plays through.
    bool Start(const Sound::FDeviceSettings& Settings, Sound::EAudioBackend Backend = Sound::EAudioBackend::Default);
    // Makes this system, its mixer and its voice queue the ones game code
    // reaches; Start does it once the device is open.
    void Publish();

    std::shared_ptr<const Sound::FSample> FindSample(std::string_view FileName);
    // Plays the sample alone on the channel, cutting what it played.
    void PlayOnChannel(std::shared_ptr<const Sound::FSample> Sample, uint32_t Channel, bool bLoop, bool bLoud);

    void ApplyAudioSettings(const Sound::FAudioSettings& Settings, int32_t NewVoiceType);
    void CentreAllPans();
    void SetPaused(bool bPaused);
    // Reverb of the world kind named by the level path's first folder.
    void SetAmbience(std::string_view LevelPath);

    void StartMusic();
    void SetMusicTrack(int32_t NewTrack);
    void RestoreMusicTrack();

    // Free operations on the published sound system; they do nothing
    // without one (but a set capture list still records the voice).
    static bool PlayVoice(uint8_t Id, int32_t Delay, uint32_t Duration, uint32_t Grace);
    static void ClearVoices();
    static void PlayIdleVoice(uint32_t Now, bool bActive);
    void UpdateVoices();
    void PlayIntroVoice();

    // The player's craft.
    void UpdateEngineSound(float Speed, float TopSpeed, bool bStarting, bool bStartWanted);
    void StopCraftSounds();
    void UpdateWeaponSound(const FWeaponSounds& Weapon, bool bTrigger, bool bHasAmmo, float Amount);
    // Another craft's weapon, heard at its position; true while the
    // handle's sound still plays.
    bool UpdateWeaponSoundAt(const FWeaponSounds& Weapon, bool& bFiring, FSoundHandle& Handle, bool bTrigger,
                             float Amount, const FSoundSource& Source);

    void PlayFade();
    void PlayElectric();
    void PlayWeaponSwitch();
    void PlayScream();
    void PlayPickupHeavy();
    void PlayMoney();
    void PlayShieldAlarm();

    // Effects volume as the effects channels get it: 0 while effects are off.
    int32_t EffectsVolume() const;

private:
    std::string VoiceFileName(uint8_t Id) const;
    bool QueueVoice(uint8_t Id, int32_t Delay, uint32_t Duration, uint32_t Grace);
    void PlayVoiceRequest(const FVoiceRequest& Request);
    void PlayWeapon(std::string_view Name, bool bLoop);
    void PlayWeaponAt(std::string_view Name, FSoundHandle& Handle, bool bLive, const FSoundSource& Source);
    void PlayAnywhere(std::string_view Name);
};
