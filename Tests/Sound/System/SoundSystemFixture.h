#pragma once

// A sound system over a small archive of constant-valued WAV sounds, its
// mixer rendered offline and published for game code, and a game clock the
// test moves by hand. Each sound has its own value, so the mixer's channel
// records and its rendered output show which sound plays where.

#include "Resources/Archive/ResourceArchive.h"
#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/System/SoundSystem.h"
#include "Support/ArchiveBuilder.h"
#include "Support/Clock/DrivenSteadyClock.h"
#include "Support/WavBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Fixture
{
struct FSoundFile
{
    std::string Name;
    int16_t Value = 0;
    // At the fixture rate of 22050 Hz.
    uint32_t Frames = 22050;
};

inline std::vector<uint8_t> MakeConstantWav(int16_t Value, uint32_t Frames, uint32_t Rate = 22050)
{
    const std::vector<int16_t> Values(Frames, Value);
    return MakePcmWav(1, Rate, 16, Pcm16(Values));
}

// Every sound the front end and the craft play by name, a few voices, and a
// file that is no sound at all.
inline std::vector<FSoundFile> StandardSounds()
{
    return {
        {"techno.wav", 1000, 44100},
        {"darken.wav", 2000, 44100},
        {"hardcore.wav", 3000, 44100},
        {"english/v-code.wav", 4000, 11025},
        {"english/v-key.wav", 4100, 11025},
        {"english/v-game-saved.wav", 4200, 11025},
        {"english/v-ariba.wav", 4300, 11025},
        {"english/v-yeepee.wav", 4400, 11025},
        {"english/v-yeah.wav", 4500, 11025},
        {"english/v-wake-up.wav", 4600, 11025},
        {"english/v-waiting-for.wav", 4700, 11025},
        {"english/v-what-doing.wav", 4800, 11025},
        {"english/v-forget-mission.wav", 4900, 11025},
        {"french/v-code.wav", 5000, 11025},
        {"v-intro-uk.wav", 5100, 11025},
        {"v-intro-fr.wav", 5200, 11025},
        {"qz-motor.wav", 6000, 22050},
        {"start-engine.wav", 6100, 2205},
        {"fire.wav", 7000, 2205},
        {"fire-start.wav", 7100, 2205},
        {"fire-end.wav", 7200, 2205},
        {"no-ammo.wav", 7300, 2205},
        {"fade.wav", 8000, 2205},
        {"electric.wav", 8100, 2205},
        {"weapon-switch.wav", 8200, 2205},
        {"aaaa.wav", 8300, 2205},
        {"pickup-heavy.wav", 8400, 2205},
        {"money.wav", 8500, 2205},
        {"shield-alarm.wav", 8600, 2205},
    };
}

inline FArchiveBuilder SoundArchive(const std::vector<FSoundFile>& Files)
{
    FArchiveBuilder Builder;
    for (const FSoundFile& File : Files)
    {
        Builder.Add("common/data/sound/" + File.Name, MakeConstantWav(File.Value, File.Frames));
    }
    Builder.Add("common/data/sound/broken.wav", std::string_view("RIFF but nothing after it"));
    return Builder;
}

// Saves the sound layer's globals and puts them back, so that no test leaves
// a published system or capture list behind.
struct FSoundGlobalsGuard
{
    FSoundSystem* SavedSystem = ActiveSoundSystem;
    Sound::FMixer* SavedMixer = Sound::gMixer;
    std::vector<FVoiceEvent>* SavedCapture = gVoiceCapture;
    FIdleVoiceClocks SavedClocks = gIdleVoiceClocks;

    ~FSoundGlobalsGuard()
    {
        ActiveSoundSystem = SavedSystem;
        Sound::gMixer = SavedMixer;
        gVoiceCapture = SavedCapture;
        gIdleVoiceClocks = SavedClocks;
    }
};
} // namespace Fixture

class FSoundSystemTest : public testing::Test
{
protected:
    static constexpr uint32_t DeviceRate = 22050;

    // Declared first: it restores the globals after the system has gone.
    Fixture::FSoundGlobalsGuard Guard;
    FResourceArchive Archive;
    std::unique_ptr<FSoundSystem> System;
    int64_t Now = 100000;
    // Voices are timed on the game clock, which stands at Now.
    FScopedSteadyClock VoiceClock{[this] { return Now * 1000000; }};

    void SetUp() override
    {
        gVoiceCapture = nullptr;
        gIdleVoiceClocks = {};
        Archive = Fixture::SoundArchive(Fixture::StandardSounds()).Open();
        System = std::make_unique<FSoundSystem>(Archive);
        // Offline: the test pulls the mixer's output itself.
        System->Mixer.DeviceRate = DeviceRate;
        System->Publish();
    }

    void TearDown() override { System.reset(); }

    Sound::FMixer& Mixer() { return System->Mixer; }

    std::vector<float> Render(uint32_t Frames)
    {
        std::vector<float> Out(2 * static_cast<size_t>(Frames));
        Mixer().Render(Out.data(), Frames);
        return Out;
    }

    // The sample playing on channel 1..16, null when it is free.
    const Sound::FSample* OnChannel(uint32_t Channel)
    {
        std::lock_guard Lock(Mixer().Mutex);
        return Mixer().Channels[Channel - 1].Sample.get();
    }

    const Sound::FSample* Sound(std::string_view Name) { return System->FindSample(Name).get(); }

    template <typename FField>
    auto ChannelField(uint32_t Channel, FField Field)
    {
        std::lock_guard Lock(Mixer().Mutex);
        return Mixer().Channels[Channel - 1].*Field;
    }
};
