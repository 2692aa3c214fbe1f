/*
 * Synthesises every sound entry: effects, three looping music tracks, and two voice files for each
 * named message. AppendTone renders one FTone as 16-bit mono samples at 22050 Hz. Wav plays a list
 * of tones back to back and wraps them as a PCM WAV. MusicTrack mixes a melody with a beat of its
 * own length. Each file gets its own FNoise, so noise is the same on every run.
 */
#include "Support/DemoGame/DemoSounds.h"

#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/WavBuilder.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <numbers>

namespace DemoGame
{
namespace
{
// A 0.5 s tone therefore gives 11025 samples.
constexpr uint32_t Rate = 22050;

// The pitch slides linearly from StartHz to EndHz. Noise ignores pitch, so noise tones pass 1 as a
// placeholder.
struct FTone
{
    float StartHz;
    float EndHz;
    float Seconds;
    // 0 sine, 1 square, 2 noise.
    int32_t Wave;
};

// A deterministic noise source, the same on every machine.
struct FNoise
{
    uint32_t State = 0x12345678;
    float Next()
    {
        // The unsigned wraparound makes this a linear congruential step modulo 2^32.
        State = State * 1664525u + 1013904223u;
        // Only the top 24 bits are used, scaled into [-1, 1).
        return static_cast<float>(State >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }
};

// A tone sliding from its start to its end pitch, with a short attack and
// release so that it does not click.
void AppendTone(std::vector<int16_t>& Samples, const FTone& Tone, float Loudness, FNoise& Noise)
{
    // The sample count truncates: 0.05 s gives 1102 samples.
    const auto Count = static_cast<uint32_t>(Tone.Seconds * Rate);
    double Phase = 0;
    for (uint32_t Index = 0; Index < Count; ++Index)
    {
        const double Along = static_cast<double>(Index) / std::max(1u, Count);
        const double Hz = Tone.StartHz + (Tone.EndHz - Tone.StartHz) * Along;
        // The phase is kept in cycles and wrapped to [0, 1). A pitch slide therefore changes speed
        // without jumping, and long tones lose no precision.
        Phase += Hz / Rate;
        Phase -= std::floor(Phase);
        double Value = 0;
        switch (Tone.Wave)
        {
        case 1:
            // The square wave stays at 0.6 rather than full scale.
            Value = Phase < 0.5 ? 0.6 : -0.6;
            break;
        case 2:
            Value = Noise.Next();
            break;
        default:
            Value = std::sin(Phase * 2 * std::numbers::pi);
            break;
        }
        // The gain ramps up over the first 10 ms (220.5 samples) and down over the last 20 ms (441
        // samples). At sample 110 it is about 0.5. Index < Count keeps the unsigned subtraction
        // from wrapping.
        const double Edge = std::min({1.0, Index / (0.01 * Rate), (Count - Index) / (0.02 * Rate)});
        Samples.push_back(static_cast<int16_t>(std::lround(Value * Edge * Loudness * 32767)));
    }
}

// One noise source spans all the tones, so noise continues from one noise tone to the next rather
// than restarting.
std::vector<uint8_t> Wav(std::initializer_list<FTone> Tones, float Loudness = 0.6f)
{
    std::vector<int16_t> Samples;
    FNoise Noise;
    for (const FTone& Tone : Tones)
    {
        AppendTone(Samples, Tone, Loudness, Noise);
    }
    return Fixture::MakePcmWav(1, Rate, 16, Fixture::Pcm16(Samples));
}

// A few bars of a bass line and a melody over a beat; each track has its
// own scale and tempo. Tracks loop, so they end where they began.
std::vector<uint8_t> MusicTrack(float RootHz, float BeatSeconds, std::array<int32_t, 8> Steps)
{
    // The melody is two bars of the eight steps, in semitones above RootHz, with the second bar
    // raised 5 semitones. With a root of 220, step 7 gives about 329.6 Hz.
    std::vector<int16_t> Melody;
    FNoise Noise;
    for (int32_t Bar = 0; Bar < 2; ++Bar)
    {
        for (const int32_t Step : Steps)
        {
            const float Hz = RootHz * std::pow(2.0f, static_cast<float>(Step + Bar * 5) / 12.0f);
            AppendTone(Melody, {Hz, Hz, BeatSeconds, 0}, 0.35f, Noise);
        }
    }
    std::vector<int16_t> Beat;
    // Each loop adds a half-beat square sliding down two octaves, then a half-beat of noise. The
    // loop stops once Beat is at least as long as the melody, so every Beat[Index] read below
    // exists, and any extra tail is dropped.
    while (Beat.size() < Melody.size())
    {
        AppendTone(Beat, {RootHz / 2, RootHz / 4, BeatSeconds / 2, 1}, 0.2f, Noise);
        AppendTone(Beat, {1, 1, BeatSeconds / 2, 2}, 0.05f, Noise);
    }
    for (size_t Index = 0; Index < Melody.size(); ++Index)
    {
        // The sum is taken in int and clamped before narrowing back to 16 bits.
        Melody[Index] = static_cast<int16_t>(std::clamp(Melody[Index] + Beat[Index], -32767, 32767));
    }
    return Fixture::MakePcmWav(1, Rate, 16, Fixture::Pcm16(Melody));
}

// The position of a name is its voice Id, which sets the pitch. The empty name at Id 25 keeps the
// later Ids in place but gets no file.
constexpr std::array<std::string_view, 49> VoiceNames{
    "code",        "key",        "bonus",          "malus",     "gun",       "grenade",   "rockets",  "flame",
    "saw",         "homing",     "lazer",          "pulsar",    "mine",      "need-code", "need-key", "need-cash",
    "game-saved",  "game-over",  "high-speed",     "low-speed", "help",      "inventory", "map",      "menu",
    "pause",       "",           "shield-low",     "warning",   "watch-out", "take-care", "locked",   "wake-up",
    "waiting-for", "what-doing", "forget-mission", "ariba",     "laugh-1",   "looser",    "sad-man",  "well-done",
    "yeepee",      "yeah",       "come-on",        "hey",       "ooh",       "yo",        "give-me",  "the-best",
    "want-more"};

// A voice is a short chirp whose pitch tells the message apart; the
// second voice type speaks an octave lower.
std::vector<uint8_t> Voice(size_t Id, float Octave)
{
    // Id 0 starts at 300 Hz and Id 48 at 1116 Hz. Each chirp is two 0.12 s sines, rising by 1.3
    // and then falling to 0.9 of the base pitch.
    const float Hz = (300.0f + static_cast<float>(Id) * 17.0f) * Octave;
    return Wav({{Hz, Hz * 1.3f, 0.12f, 0}, {Hz * 1.3f, Hz * 0.9f, 0.12f, 0}});
}

std::string SoundEntry(std::string_view Name)
{
    // The folder and the name are joined with no separator, so any subfolder and backslash must
    // come from Name.
    return fmt::format("{}{}", SoundFolder, Name);
}
} // namespace

void AddSounds(FEntrySet& Entries)
{
    // Each tone is written as start Hz, end Hz, seconds and wave.
    Entries.Add(SoundEntry("fade.wav"), Wav({{800, 200, 0.4f, 0}}));
    Entries.Add(SoundEntry("electric.wav"), Wav({{1, 1, 0.25f, 2}, {2000, 1500, 0.1f, 1}}, 0.4f));
    Entries.Add(SoundEntry("weapon-switch.wav"), Wav({{600, 900, 0.08f, 1}}));
    Entries.Add(SoundEntry("aaaa.wav"), Wav({{500, 150, 0.6f, 1}}));
    Entries.Add(SoundEntry("pickup-heavy.wav"), Wav({{200, 400, 0.15f, 1}}));
    Entries.Add(SoundEntry("money.wav"), Wav({{1200, 1200, 0.06f, 0}, {1600, 1600, 0.1f, 0}}));
    Entries.Add(SoundEntry("shield-alarm.wav"), Wav({{900, 900, 0.1f, 1}, {600, 600, 0.1f, 1}}));
    Entries.Add(SoundEntry("start-engine.wav"), Wav({{40, 120, 0.8f, 1}}));
    Entries.Add(SoundEntry("qz-motor.wav"), Wav({{110, 110, 0.5f, 1}}, 0.3f));
    Entries.Add(SoundEntry("bip.wav"), Wav({{1000, 1000, 0.05f, 0}}));
    Entries.Add(SoundEntry("v-intro-uk.wav"), Wav({{220, 330, 0.5f, 0}, {330, 262, 0.5f, 0}}));
    Entries.Add(SoundEntry("v-intro-fr.wav"), Wav({{196, 294, 0.5f, 0}, {294, 233, 0.5f, 0}}));
    // At 16 notes each, the tracks last 4 s, 6.4 s and 2.88 s.
    Entries.Add(SoundEntry("techno.wav"), MusicTrack(220, 0.25f, {0, 3, 7, 10, 7, 3, 0, -2}));
    Entries.Add(SoundEntry("darken.wav"), MusicTrack(147, 0.4f, {0, 1, 5, 1, 0, -4, -5, -4}));
    Entries.Add(SoundEntry("hardcore.wav"), MusicTrack(262, 0.18f, {0, 0, 12, 0, 7, 0, 10, 12}));
    for (size_t Id = 0; Id < VoiceNames.size(); ++Id)
    {
        if (VoiceNames[Id].empty())
        {
            continue;
        }
        Entries.Add(SoundEntry(fmt::format("english\\v-{}.wav", VoiceNames[Id])), Voice(Id, 1.0f));
        Entries.Add(SoundEntry(fmt::format("french\\v-{}.wav", VoiceNames[Id])), Voice(Id, 0.5f));
    }
}
} // namespace DemoGame
