// Mixing speed of the device callback under a full load: 16 busy channels
// (half of them low-passed), 32 fading voices and the ambience reverb, at
// 48 kHz stereo. RealTimeFactor is seconds of sound mixed per second of CPU
// time on the one benchmark thread (so a busy machine skews it less);
// FadingVoices is the mean length of the fade list at each callback.
//   build/Bench/MixerBench --benchmark_min_time=1

#include "Sound/Mixer/Mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr uint32_t DeviceRate = 48000;
constexpr uint32_t BlockFrames = 480;
constexpr uint32_t SecondsPerRun = 10;

std::shared_ptr<Sound::FSample> MakeTone(float Frequency, uint32_t Rate)
{
    auto Sample = std::make_shared<Sound::FSample>();
    Sample->SampleRate = Rate;
    Sample->Channels = 2;
    for (uint32_t Frame = 0; Frame < Rate; ++Frame)
    {
        const float Value = 0.2f * std::sin(6.2831855f * Frequency * Frame / Rate);
        Sample->Samples.push_back(Value);
        Sample->Samples.push_back(-Value);
    }
    return Sample;
}

void PlayOn(Sound::FMixer& Mixer, const std::shared_ptr<Sound::FSample>& Tone, uint32_t Channel)
{
    Mixer.Play(Tone, true, 100, Sound::ChannelBit(Channel), 30000 + 2000 * static_cast<int32_t>(Channel),
               -16000 + 2000 * static_cast<int32_t>(Channel), Channel % 2 == 0 ? 0.6f : 0.0f);
}

void BM_MixFullLoad(benchmark::State& State)
{
    Sound::FMixer Mixer;
    Mixer.DeviceRate = DeviceRate;
    Mixer.SetAmbience(Sound::FAmbience{0.85f, 0.6f, 0.45f}, 0xFFEE);
    // 22050 Hz tones exercise the resampling path.
    const auto Tone = MakeTone(440.0f, 22050);
    std::vector<float> Out(2 * BlockFrames);
    uint32_t NextCut = 1;
    for (uint32_t Channel = 1; Channel <= 16; ++Channel)
    {
        PlayOn(Mixer, Tone, Channel);
    }
    Mixer.Render(Out.data(), BlockFrames);
    size_t FadingVoices = 0;
    size_t Blocks = 0;
    for (auto _ : State)
    {
        for (uint32_t Block = 0; Block < SecondsPerRun * DeviceRate / BlockFrames; ++Block)
        {
            // Keep the fade list full: replaying a heard channel fades its
            // old voice out (a channel replayed this block is not heard yet).
            for (uint32_t Replays = 0; Replays < 16 && Mixer.FadeList.size() < Sound::FadeListLimit; ++Replays)
            {
                PlayOn(Mixer, Tone, NextCut);
                NextCut = NextCut % 16 + 1;
            }
            FadingVoices += Mixer.FadeList.size();
            ++Blocks;
            Mixer.Render(Out.data(), BlockFrames);
            benchmark::DoNotOptimize(Out.data());
        }
    }
    State.counters["FadingVoices"] = static_cast<double>(FadingVoices) / static_cast<double>(Blocks);
    State.counters["RealTimeFactor"] =
        benchmark::Counter(static_cast<double>(SecondsPerRun) * State.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixFullLoad)->Unit(benchmark::kMillisecond);
} // namespace
