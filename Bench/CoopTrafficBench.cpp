// The traffic of a four-player co-op game on the busiest level of the
// synthetic game folder: a host and three clients in one process over
// loopback, stepped in real time on a driven game clock. Each iteration plays two seconds
// of game time; the counters give the bytes one client receives per second
// (ENet's own overhead included) and the size of one snapshot.
#include "Coop/Messages/CoopMessages.h"
#include "Coop/Session/CoopLink.h"
#include "Flow/Level/Coop/CoopHooks.h"
#include "Flow/Level/Coop/CoopHostUpdate.h"
#include "Flow/Level/LevelState.h"
#include "Flow/Level/LevelStep.h"
#include "Game/Level/LevelLoader.h"
#include "Render/Renderer.h"
#include "Services/ProcessGlobals.h"
#include "Support/Clock/DrivenSteadyClock.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"

#include "BusyLevel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace
{
// With PlayedMs of 2000, each Play runs 125 steps of 16 ms (0 to 1984).
constexpr uint32_t FrameMs = 16;
constexpr uint32_t PlayedMs = 2000;

struct FPlayerSide
{
    std::unique_ptr<FCoopLink> Link;
    std::unique_ptr<FLevelState> Level;
};

struct FGame
{
    // The driven clock starts at one second and moves only in Play. SteadyNs is declared before
    // Clock, so it is initialised before the lambda can read it.
    int64_t SteadyNs = 1'000'000'000;
    FScopedSteadyClock Clock{[this] { return SteadyNs; }};
    FResourceArchive Archive;
    FRenderer Renderer;
    std::vector<FPlayerSide> Sides;

    // The host comes first, then three clients join it. Links are polled until all have joined or
    // three seconds pass, and the host starts the busiest level. Each client then waits for that
    // start before its level is set up. One deadline covers both waits.
    bool Start()
    {
        Archive.Open(DemoGameFolder() / DemoGame::DataArchiveFile);
        Renderer.StartRecording();
        // Four sides; the references below stay valid.
        Sides.reserve(4);
        // reserve(4) keeps the later push_back calls from reallocating, which would invalidate the
        // Host reference.
        FPlayerSide& Host = Sides.emplace_back();
        // Port 0 is passed, and the port actually bound is read back for the clients' joins.
        Host.Link = FCoopLink::Host("Host", {.Port = 0, .LanPort = 0});
        if (!Host.Link)
        {
            return false;
        }
        for (const char* Name : {"Ann", "Bob", "Cyd"})
        {
            // Client levels stay null until SetUp.
            Sides.push_back({FCoopLink::Join("127.0.0.1", Host.Link->BoundPort(), Name), nullptr});
        }
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!AllJoined() && std::chrono::steady_clock::now() < Deadline)
        {
            PollLinks();
        }
        const std::string Path = BenchLevel::BusiestLevel(Archive);
        Host.Link->StartLevel(Path, std::nullopt);
        for (FPlayerSide& Side : Sides)
        {
            // The host at the front skips the wait. A client whose start does not arrive by the
            // deadline is still set up.
            while (&Side != &Sides.front() && !Side.Link->TakeLevelStart() &&
                   std::chrono::steady_clock::now() < Deadline)
            {
                PollLinks();
            }
            if (!SetUp(Side, Path))
            {
                return false;
            }
        }
        // A side that never joined makes Start fail here even if every level was set up.
        return AllJoined();
    }

    bool AllJoined() const
    {
        // The host counts as joined by itself.
        return std::ranges::all_of(Sides, [](const FPlayerSide& S)
                                   { return S.Link && (S.Link->IsHost() || S.Link->bJoined); });
    }

    void PollLinks()
    {
        for (FPlayerSide& Side : Sides)
        {
            Side.Link->Poll();
        }
        // The 1 ms sleep between polls gives the loopback packets time to arrive instead of
        // spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    bool SetUp(FPlayerSide& Side, const std::string& Path)
    {
        // bCoopClient is process-wide, so it is set for this side only around SetUpLevel and reset
        // to 0 after. That lets one process set up the host and each client in turn.
        bCoopClient = Side.Link->IsHost() ? 0 : 1;
        FLevelSetUpInput Input;
        Input.LevelPath = Path;
        Input.Cheats.bGodMode = true;
        ApplyCoopLink(Input, Side.Link.get());
        auto Made = SetUpLevel(Renderer, Archive, std::move(Input));
        bCoopClient = 0;
        if (!Made)
        {
            return false;
        }
        Side.Level = std::move(*Made);
        // Every player holds forward for the whole run.
        Side.Level->Actions.bForward = true;
        return true;
    }

    void Play(uint32_t Ms)
    {
        for (uint32_t Done = 0; Done < Ms; Done += FrameMs)
        {
            // The driven clock advances one frame before every side steps.
            SteadyNs += int64_t{FrameMs} * 1'000'000;
            for (FPlayerSide& Side : Sides)
            {
                // Each side steps with bCoopClient set to its own role, host or client.
                bCoopClient = Side.Link->IsHost() ? 0 : 1;
                StepLevel(*Side.Level, FrameMs);
            }
            bCoopClient = 0;
            // In real time: ENet paces unreliable traffic by the clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(FrameMs));
        }
    }
};

// The first Play, before the timed loop, lets the game settle and is not counted in Received.
// Sides[1] is the first client to join.
void BM_CoopClientTraffic(benchmark::State& Bench)
{
    FGame Game;
    if (!Game.Start())
    {
        Bench.SkipWithError("the co-op game does not start");
        return;
    }
    Game.Play(PlayedMs);
    FCoopLink& Client = *Game.Sides[1].Link;
    uint64_t Received = 0;
    uint64_t PlayedTotal = 0;
    for (auto _ : Bench)
    {
        const uint64_t Before = Client.ReceivedBytes();
        Game.Play(PlayedMs);
        // Only bytes received during this iteration's two seconds are added.
        Received += Client.ReceivedBytes() - Before;
        PlayedTotal += PlayedMs;
    }
    const FLevelState& Host = *Game.Sides.front().Level;
    // For example, three iterations of 2000 ms make 6000 ms, so 120000 bytes received gives 120000
    // * 1000 / 6000 = 20000 bytes per second.
    Bench.counters["client_bytes_per_s"] = static_cast<double>(Received) * 1000.0 / static_cast<double>(PlayedTotal);
    // The snapshot is built from the host's level as the last iteration left it.
    Bench.counters["snapshot_bytes"] = static_cast<double>(WriteSnapshot(BuildHostSnapshot(Host)).size());
    Bench.counters["objects"] = static_cast<double>(Host.Objects.size());
    Bench.counters["players"] = static_cast<double>(Host.Players.size());
}
// The iterations are fixed at three, since each one sleeps through at least two seconds of real
// time.
BENCHMARK(BM_CoopClientTraffic)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
