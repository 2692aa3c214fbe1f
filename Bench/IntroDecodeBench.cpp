// Decoding worst-case 640 x 480 intro pictures, conversion to RGBA included;
// the playback figure adds the upload into the film's texture, as the intro
// player does for every picture it shows (needs an X display: xvfb-run).
// Goal: under 4 ms a picture (over 15x real time at 15 pictures a second).
// Stable reference: callgrind counts 46.5 M instructions in one
// DecodePicture of the all-escapes picture (44.6 M before its symbols were
// read in pairs: the time went down, as fewer look-ups wait for each other).
#include "Render/Renderer.h"
#include "Support/IntroEncoder.h"
#include "Video/IntroColour.h"
#include "Video/IntroDecoder.h"

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <random>

namespace
{
constexpr uint32_t Width = 640;
constexpr uint32_t Height = 480;

// Full-range noise: every block is coded and most coefficients are large.
std::vector<uint8_t> WorstCasePicture(bool bEscapeEverything)
{
    std::mt19937 Random(12345);
    const Fixture::FIntroPlanes Planes =
        Fixture::MakeIntroPlanes(Width, Height,
                                 [&Random](uint32_t, uint32_t, uint32_t)
                                 { return static_cast<int16_t>(static_cast<int32_t>(Random() % 256) - 128); });
    Fixture::FIntroPictureOptions Options;
    Options.bEscapeEverything = bEscapeEverything;
    return Fixture::EncodeIntroPicture(Planes, Options);
}

void DecodeAndConvert(benchmark::State& State, bool bEscapeEverything)
{
    const std::vector<uint8_t> Picture = WorstCasePicture(bEscapeEverything);
    FIntroDecoder Decoder(Width, Height);
    std::vector<uint32_t> Pixels(static_cast<size_t>(Width) * Height);
    for (auto _ : State)
    {
        const auto Result = Decoder.DecodePicture(Picture);
        if (!Result)
        {
            State.SkipWithError(Result.error().c_str());
            break;
        }
        ConvertIntroPicture(Decoder, Width, Height, Pixels);
        benchmark::DoNotOptimize(Pixels.data());
    }
    State.counters["bytes"] = static_cast<double>(Picture.size());
    State.SetItemsProcessed(State.iterations());
}

void BM_IntroDecodeNoise640x480(benchmark::State& State)
{
    DecodeAndConvert(State, false);
}

void BM_IntroDecodeAllEscapes640x480(benchmark::State& State)
{
    DecodeAndConvert(State, true);
}
// The conversion alone, to split the figure above.
void BM_IntroConvert640x480(benchmark::State& State)
{
    const std::vector<uint8_t> Picture = WorstCasePicture(false);
    FIntroDecoder Decoder(Width, Height);
    if (!Decoder.DecodePicture(Picture))
    {
        State.SkipWithError("the picture does not decode");
    }
    std::vector<uint32_t> Pixels(static_cast<size_t>(Width) * Height);
    for (auto _ : State)
    {
        ConvertIntroPicture(Decoder, Width, Height, Pixels);
        benchmark::DoNotOptimize(Pixels.data());
    }
}

// One shown picture of the player: decode, convert, wait for the device and
// upload through a staging buffer (lavapipe: the copy runs on the CPU).
void BM_IntroPlayback640x480(benchmark::State& State)
{
    setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
    if (!glfwInit())
    {
        State.SkipWithError("no X display");
        return;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    GLFWwindow* Window = glfwCreateWindow(640, 480, "Talox bench", nullptr, nullptr);
    {
        FRenderer Renderer;
        if (!Window || !Renderer.Init(Window))
        {
            State.SkipWithError("no window or Vulkan device");
        }
        else
        {
            const std::vector<uint8_t> Picture = WorstCasePicture(true);
            FIntroDecoder Decoder(Width, Height);
            std::vector<uint32_t> Pixels(static_cast<size_t>(Width) * Height);
            const FSpriteSheet Sheet = Renderer.CreateBlankSheet(Width, Height);
            for (auto _ : State)
            {
                if (!Decoder.DecodePicture(Picture))
                {
                    State.SkipWithError("the picture does not decode");
                    break;
                }
                ConvertIntroPicture(Decoder, Width, Height, Pixels);
                Renderer.UpdateSheetPixels(Sheet, Pixels);
            }
            Renderer.Shutdown();
        }
    }
    if (Window)
    {
        glfwDestroyWindow(Window);
    }
    glfwTerminate();
}
} // namespace

BENCHMARK(BM_IntroPlayback640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntroConvert640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntroDecodeNoise640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntroDecodeAllEscapes640x480)->Unit(benchmark::kMillisecond);
