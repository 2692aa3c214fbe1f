/*
 * Core of the sound front end: publishing the system, the sample cache, channel volumes, pausing
 * and choosing the ambience reverb. Start opens the device and then Publish points
 * ActiveSoundSystem and Sound::gMixer at this system; the destructor clears them again. FindSample
 * lower-cases a name, checks the cache, and otherwise reads the file from the archive's sound
 * folder. It decodes the file as WAV, or with the general decoder if that fails, and caches the
 * result even when it is null.
 */
#include "Sound/System/SoundSystem.h"

#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Text/TextHelpers.h"
#include "Services/GameClock.h"
#include "Sound/Mixer/CurrentMixer.h"

#include <algorithm>

namespace
{
constexpr std::string_view SoundFolder = "common\\data\\sound\\";

// Channels 1 (music) and 5 (voices) stay dry.
constexpr uint32_t ReverbChannels = 0xFFEE;

struct FAmbiencePreset
{
    std::string_view Folder;
    Sound::FAmbience Ambience;
};

constexpr std::array<FAmbiencePreset, 4> AmbiencePresets = {{
    {"cave", {0.85f, 0.6f, 0.45f}},
    {"underground", {0.7f, 0.5f, 0.38f}},
    {"hitek", {0.45f, 0.2f, 0.3f}},
    {"cpu", {0.4f, 0.15f, 0.3f}},
}};

std::optional<Sound::FAmbience> FindAmbience(std::string_view Folder)
{
    for (const FAmbiencePreset& Preset : AmbiencePresets)
    {
        if (Preset.Folder == Folder)
        {
            return Preset.Ambience;
        }
    }
    // Any folder without a preset gives nullopt, which is passed on to the mixer as it is.
    return std::nullopt;
}

// Sound files are WAV; the music tracks are MP3 data under the same names.
std::shared_ptr<const Sound::FSample> DecodeSoundFile(std::span<const uint8_t> Bytes)
{
    std::optional<Sound::FSample> Sample = ReadWav(Bytes);
    if (!Sample)
    {
        Sample = DecodeSoundInMemory(Bytes);
    }
    // Rejects decodes with no channels or with fewer samples than one frame needs.
    if (!Sample || Sample->Channels == 0 || Sample->Samples.size() < Sample->Channels)
    {
        return nullptr;
    }
    return std::make_shared<const Sound::FSample>(std::move(*Sample));
}
} // namespace

FIdleVoiceClocks gIdleVoiceClocks;

FSoundSystem::FSoundSystem(const FResourceArchive& SourceArchive) : Archive(&SourceArchive) {}

FSoundSystem::~FSoundSystem()
{
    // Clears ActiveSoundSystem only when it points here, but always nulls the mixer pointer.
    if (ActiveSoundSystem == this)
    {
        ActiveSoundSystem = nullptr;
    }
    Sound::gMixer = nullptr;
}

bool FSoundSystem::Start(const Sound::FDeviceSettings& Settings, Sound::EAudioBackend Backend)
{
    // On failure nothing is published, and the globals keep whatever they held.
    if (!Mixer.OpenDevice(Settings, Backend))
    {
        return false;
    }
    Publish();
    return true;
}

void FSoundSystem::Publish()
{
    ActiveSoundSystem = this;
    Sound::gMixer = &Mixer;
}

std::shared_ptr<const Sound::FSample> FSoundSystem::FindSample(std::string_view FileName)
{
    if (FileName.empty())
    {
        return nullptr;
    }
    // Lower-casing makes names that differ only in case share one cache entry and one archive
    // path.
    std::string Key = ToLowerAscii(FileName);
    if (const auto Found = SampleCache.find(Key); Found != SampleCache.end())
    {
        return Found->second;
    }
    std::shared_ptr<const Sound::FSample> Sample;
    if (const std::optional<std::vector<uint8_t>> Bytes = Archive->Read(std::string(SoundFolder) + Key))
    {
        Sample = DecodeSoundFile(*Bytes);
    }
    // Later requests for a missing file return the cached null without reading the archive again.
    SampleCache.emplace(std::move(Key), Sample);
    return Sample;
}

void FSoundSystem::PlayOnChannel(std::shared_ptr<const Sound::FSample> Sample, uint32_t Channel, bool bLoop, bool bLoud)
{
    if (!Sample)
    {
        return;
    }
    const uint32_t Bit = Sound::ChannelBit(Channel);
    // Stopping the channel first makes the new sample play alone there. Loud sounds get priority
    // 191, others 127.
    Mixer.Stop(Bit);
    Mixer.Play(std::move(Sample), bLoop, bLoud ? 191 : 127, Bit, std::nullopt, std::nullopt, 0.0f);
}

int32_t FSoundSystem::EffectsVolume() const
{
    // Clamped to 0..65535, the range of the other volumes.
    return Audio.bSoundFx ? std::clamp(Audio.SoundFxVolume, 0, 65535) : 0;
}

void FSoundSystem::ApplyAudioSettings(const Sound::FAudioSettings& Settings, int32_t NewVoiceType)
{
    Audio = Settings;
    VoiceType = NewVoiceType;
    // Every channel from 2 up, except the voice channel 5, takes the effects volume; channel 1 is
    // set separately as music.
    for (uint32_t Channel = 2; Channel <= Sound::ChannelCount; ++Channel)
    {
        if (Channel != 5)
        {
            Mixer.SetVolume(Channel, EffectsVolume());
        }
    }
    // A switch that is off leaves its channel's volume alone: the music menu
    // stops the music itself, and no new voice is queued.
    if (Audio.bMusic)
    {
        Mixer.SetVolume(1, Audio.MusicVolume);
    }
    if (Audio.bVoices)
    {
        Mixer.SetVolume(5, Audio.VoicesVolume);
    }
}

void FSoundSystem::CentreAllPans()
{
    for (uint32_t Channel = 1; Channel <= Sound::ChannelCount; ++Channel)
    {
        Mixer.SetPan(Channel, 0);
    }
}

void FSoundSystem::SetPaused(bool bPaused)
{
    // bPaused is written only while holding the mixer's mutex.
    std::lock_guard Lock(Mixer.Mutex);
    Mixer.bPaused = bPaused;
}

void FSoundSystem::SetAmbience(std::string_view LevelPath)
{
    // Without a separator, Cut is npos and the whole path is the folder: "cave\\x.lev" gives
    // "cave" and "cave" stays "cave".
    const size_t Cut = LevelPath.find_first_of("\\/");
    std::string Folder = ToLowerAscii(LevelPath.substr(0, Cut));
    // Levels of one world kind share the reverb, tail and all.
    if (Folder == AmbienceFolder)
    {
        return;
    }
    AmbienceFolder = std::move(Folder);
    // Reached only when the world kind changes, so the mixer's ambience is not reset between
    // levels of one kind.
    Mixer.SetAmbience(FindAmbience(AmbienceFolder), ReverbChannels);
}
