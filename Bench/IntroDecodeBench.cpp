// Decoding worst-case 640 x 480 intro pictures, conversion to RGBA included;
// the playback figure adds the upload into the film's texture, as the intro
// player does for every picture it shows (needs an X display: xvfb-run).
// Goal: under 3 ms a picture (over 20x real time at 15 pictures a second),
// and no slower than ffmpeg's decoder of the same films.
// Stable reference: callgrind counts 35.4 M instructions in one
// DecodePicture of the all-escapes picture, the codebooks' first build
// included (46.5 M before the blocks were read through a branch-free window
// and transformed four lanes at a time; the escape's sign, read with a branch,
// had cost more time than the whole transform).
#include "Render/Renderer.h"
#include "Support/AviBuilder.h"
#include "Support/ExternalClient.h"
#include "Support/IntroEncoder.h"
#include "Support/TempFolder.h"
#include "Video/IntroColour.h"
#include "Video/IntroDecoder.h"

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr uint32_t Width = 640;
constexpr uint32_t Height = 480;

// Full-range noise: every block is coded and most coefficients are large.
std::vector<uint8_t> WorstCasePicture(bool bEscapeEverything, uint32_t Seed = 12345)
{
    std::mt19937 Random(Seed);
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
// A film of worst-case pictures decoded by us and by ffmpeg's Indeo Video 5
// decoder ("ffmpeg -benchmark -i FILM -f null -"). Twenty different pictures
// take turns: the test encoder needs a tenth of a second for each.
constexpr uint32_t FilmPictures = 300;
constexpr uint32_t DifferentPictures = 20;

const std::vector<std::vector<uint8_t>>& WorstCaseFilm()
{
    static const std::vector<std::vector<uint8_t>> Pictures = []
    {
        std::vector<std::vector<uint8_t>> Made;
        for (uint32_t Index = 0; Index < FilmPictures; ++Index)
        {
            Made.push_back(Index < DifferentPictures ? WorstCasePicture(true, 1000 + Index)
                                                     : Made[Index % DifferentPictures]);
        }
        return Made;
    }();
    return Pictures;
}

std::filesystem::path WriteFilm(const Fixture::FTempFolder& Folder, std::string_view Name, size_t Pictures)
{
    Fixture::FAviContent Content;
    Content.Width = Width;
    Content.Height = Height;
    Content.Pictures.assign(WorstCaseFilm().begin(), WorstCaseFilm().begin() + static_cast<ptrdiff_t>(Pictures));
    return Folder.WriteFile(Name, Fixture::BuildAvi(Content));
}

// The processor time ffmpeg reports for decoding the film and throwing the
// pictures away ("bench: utime=...s"), median of three runs.
std::optional<double> FfmpegSeconds(const Fixture::FTempFolder& Folder, const std::filesystem::path& Film)
{
    const std::filesystem::path Log = Folder / "ffmpeg.log";
    std::vector<double> Runs;
    for (int Run = 0; Run < 3; ++Run)
    {
        const std::string Command = "ffmpeg -nostdin -benchmark -i " + Fixture::ShellQuote(Film.string()) +
                                    " -f null - > /dev/null 2> " + Fixture::ShellQuote(Log.string());
        if (Fixture::RunCommand(Command) != 0)
        {
            return std::nullopt;
        }
        const std::vector<unsigned char> Bytes = Fixture::ReadWholeFile(Log);
        const std::string Text(Bytes.begin(), Bytes.end());
        const size_t Found = Text.rfind("utime=");
        if (Found == std::string::npos)
        {
            return std::nullopt;
        }
        Runs.push_back(std::strtod(Text.c_str() + Found + 6, nullptr));
    }
    std::ranges::sort(Runs);
    return Runs[1];
}

// Ours: processor time to decode and convert to RGBA every picture of the
// film, as the player does. ffmpeg's time per picture leaves out what it
// spends starting and reading the file: its time for a film of one picture is
// taken off, and the rest shared among the other pictures. "ffmpeg_ratio" is
// its time per picture over ours; above 1, ours is faster.
void BM_IntroDecodeAgainstFfmpeg640x480(benchmark::State& State)
{
    if (!Fixture::HasProgram("ffmpeg"))
    {
        State.SkipWithError("ffmpeg is not installed");
        return;
    }
    const Fixture::FTempFolder Folder;
    const std::optional<double> Whole = FfmpegSeconds(Folder, WriteFilm(Folder, "film.avi", FilmPictures));
    const std::optional<double> Single = FfmpegSeconds(Folder, WriteFilm(Folder, "one.avi", 1));
    if (!Whole || !Single)
    {
        State.SkipWithError("ffmpeg did not decode the film");
        return;
    }
    const double FfmpegPerPicture = (*Whole - *Single) / (FilmPictures - 1);

    FIntroDecoder Decoder(Width, Height);
    std::vector<uint32_t> Pixels(static_cast<size_t>(Width) * Height);
    double OursPerPicture = 0.0;
    for (auto _ : State)
    {
        const std::clock_t Start = std::clock();
        for (const std::vector<uint8_t>& Picture : WorstCaseFilm())
        {
            if (!Decoder.DecodePicture(Picture))
            {
                State.SkipWithError("a picture does not decode");
                return;
            }
            ConvertIntroPicture(Decoder, Width, Height, Pixels);
        }
        benchmark::DoNotOptimize(Pixels.data());
        const double Took = static_cast<double>(std::clock() - Start) / CLOCKS_PER_SEC;
        State.SetIterationTime(Took / FilmPictures);
        OursPerPicture += Took / FilmPictures;
    }
    OursPerPicture /= static_cast<double>(State.iterations());
    State.counters["ours_ms"] = OursPerPicture * 1e3;
    State.counters["ffmpeg_ms"] = FfmpegPerPicture * 1e3;
    State.counters["ffmpeg_ratio"] = FfmpegPerPicture / OursPerPicture;
}
} // namespace

BENCHMARK(BM_IntroDecodeAgainstFfmpeg640x480)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntroPlayback640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntroConvert640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntroDecodeNoise640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntroDecodeAllEscapes640x480)->Unit(benchmark::kMillisecond);
