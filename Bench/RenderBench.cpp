// CPU cost of recording and submitting a frame of sprites. Needs an X
// display (run under xvfb-run); lavapipe rasterises on the CPU, so the GPU
// part of the frame is kept out of the timing: only DrawSprite recording and
// EndFrame's submit and present count.
//   xvfb-run -a build/Bench/RenderBench

#include "Render/Renderer.h"
#include "Render/Sprites/SpritePushConstants.h"

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace
{
struct FBenchWindow
{
    GLFWwindow* Window = nullptr;
    FRenderer Renderer;
    std::vector<FSpriteSheet> Sheets;

    bool Open()
    {
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
        if (!glfwInit())
        {
            return false;
        }
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        Window = glfwCreateWindow(640, 480, "Talox bench", nullptr, nullptr);
        if (!Window)
        {
            return false;
        }
        Renderer.Init(Window);
        for (uint16_t Colour : {0x7C00, 0x03E0, 0x001F, 0x7FFF})
        {
            std::vector<FBitmap> Bitmaps(8);
            for (size_t Index = 0; Index < Bitmaps.size(); ++Index)
            {
                Bitmaps[Index].Width = Bitmaps[Index].Height = uint32_t(8 + Index * 4);
                Bitmaps[Index].Pixels.assign(size_t(Bitmaps[Index].Width) * Bitmaps[Index].Height, Colour);
            }
            Sheets.push_back(Renderer.CreateSpriteSheet(Bitmaps));
        }
        return true;
    }

    ~FBenchWindow()
    {
        if (Window)
        {
            Renderer.Shutdown();
            glfwDestroyWindow(Window);
        }
        glfwTerminate();
    }
};

// Arguments: sprite count; 0 = one sheet and one mode (binds skipped),
// 1 = sheet and mode change with every sprite (worst case).
void DrawSprites(benchmark::State& State)
{
    FBenchWindow Bench;
    if (!Bench.Open())
    {
        State.SkipWithError("no X display or Vulkan device");
        return;
    }
    const int64_t Count = State.range(0);
    const bool bMixed = State.range(1) != 0;
    double RecordSeconds = 0, SubmitSeconds = 0;
    for (auto _ : State)
    {
        while (!Bench.Renderer.BeginFrame(640))
            ;
        const auto Start = std::chrono::steady_clock::now();
        for (int64_t Index = 0; Index < Count; ++Index)
        {
            const size_t Sheet = bMixed ? size_t(Index) % Bench.Sheets.size() : 0;
            const EDrawMode Mode = bMixed && Index % 2 ? EDrawMode::Additive : EDrawMode::Normal;
            Bench.Renderer.DrawSprite(Bench.Sheets[Sheet], uint64_t(Index) % 8, float(Index % 600),
                                      float((Index / 600) * 37 % 440), false, false, Mode);
        }
        const auto Recorded = std::chrono::steady_clock::now();
        Bench.Renderer.EndFrame();
        const auto Submitted = std::chrono::steady_clock::now();
        const double Record = std::chrono::duration<double>(Recorded - Start).count();
        const double Submit = std::chrono::duration<double>(Submitted - Recorded).count();
        RecordSeconds += Record;
        SubmitSeconds += Submit;
        State.SetIterationTime(Record + Submit);
    }
    const double Frames = double(State.iterations());
    State.counters["record_ms"] = RecordSeconds / Frames * 1000;
    State.counters["submit_ms"] = SubmitSeconds / Frames * 1000;
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(DrawSprites)
    ->ArgsProduct({{5000, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// The renderer's own share of a sprite (placement, culling, push-constant
// block) without any driver call: what remains of recording on a GPU whose
// driver records a push and a draw in a few nanoseconds.
void PrepareSprites(benchmark::State& State)
{
    FSpriteFrame Frame{0.1f, 0.1f, 0.2f, 0.2f, 24, 24, -12, -12};
    const int64_t Count = State.range(0);
    for (auto _ : State)
    {
        for (int64_t Index = 0; Index < Count; ++Index)
        {
            const FSpritePlacement Placement{float(Index % 600), float((Index / 600) * 37 % 440)};
            const auto Quad = PlaceSprite(Frame, Placement, 0, 0, 640);
            if (Quad)
            {
                benchmark::DoNotOptimize(MakeSpritePushConstants(*Quad, FSpriteLook{}, 640));
            }
        }
    }
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(PrepareSprites)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
