// Route searches of one simulation tick: 50 searchers over 5,000 obstacle
// boxes, with the obstacle index sorted inside every call and with one sorted
// index kept for the whole step, both as one pass per searcher (what a tick
// costs) and as whole searches run to their end.
#include "Game/Terrain/RouteSearch.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{

// Boxes fall on a Lattice by Lattice grid (100 by 100, so 10,000 cells) of CellSize squares; a
// cell can be drawn more than once, so some boxes may repeat.
constexpr int BoxCount = 5000;
constexpr int SearcherCount = 50;
constexpr float CellSize = 71.5541763305664f;
constexpr int Lattice = 100;
constexpr float Radius = 12.0f;
constexpr float MaxDistance = 600.0f;
// Caps the passes of one whole search in BM_CompleteSearchesCachedIndex, so a search that keeps
// running still stops.
constexpr int MaxPasses = 100;

// Tile squares and wall segments on a lattice, half of its cells taken, as
// the boxes of terrain shapes lie.
std::vector<FObstacleBox> MakeBoxes()
{
    // A fixed seed gives every benchmark in this file the same boxes, so their timings compare.
    std::mt19937 Random(11);
    std::uniform_int_distribution<int> Cell(0, Lattice - 1);
    std::uniform_int_distribution<int> Percent(0, 99);
    std::vector<FObstacleBox> Boxes;
    while (Boxes.size() < BoxCount)
    {
        const float X = static_cast<float>(Cell(Random)) * CellSize;
        const float Y = static_cast<float>(Cell(Random)) * CellSize;
        const int Kind = Percent(Random);
        FObstacleBox Box{X, Y, X + CellSize, Y + CellSize, 0, 0, 0};
        // Kind splits the boxes: 0 to 29 gives a zero-width vertical segment, 30 to 59 a
        // zero-height horizontal one, and 60 to 99 a full square.
        if (Kind < 30)
        {
            Box.MaxX = X;
        }
        else if (Kind < 60)
        {
            Box.MaxY = Y;
        }
        Box.Water = Percent(Random) < 10;
        Boxes.push_back(Box);
    }
    return Boxes;
}

// Holds one searcher's fixed endpoints, its search state and the status of its last pass; all of
// it carries over from one benchmark iteration to the next.
struct FSearcher
{
    FVector2 Start;
    FVector2 Goal;
    FRouteSearch Search;
    int32_t Status = RouteSearchRunning;
};

std::vector<FSearcher> MakeSearchers()
{
    std::mt19937 Random(5);
    // Starts lie from one cell inside the lattice's near edge to one cell short of its far end;
    // goals are up to 400 units off in each axis, so a goal can fall outside the lattice.
    std::uniform_real_distribution<float> Position(CellSize, (Lattice - 1) * CellSize);
    std::uniform_real_distribution<float> Offset(-400.0f, 400.0f);
    std::vector<FSearcher> Searchers(SearcherCount);
    for (FSearcher& Searcher : Searchers)
    {
        Searcher.Start = {Position(Random), Position(Random)};
        Searcher.Goal = {Searcher.Start.X + Offset(Random), Searcher.Start.Y + Offset(Random)};
        Searcher.Search.Begin(Searcher.Start, Searcher.Goal);
    }
    return Searchers;
}

// One pass per searcher; a searcher whose search ended picks its route and starts over.
template <typename TPass, typename TPick>
void RunTick(std::vector<FSearcher>& Searchers, TPass&& Pass, TPick&& Pick, uint64_t& Routes)
{
    for (FSearcher& Searcher : Searchers)
    {
        // A status of zero or more means the last search ended, so it restarts from the same
        // endpoints; otherwise this pass continues where the previous tick stopped.
        if (Searcher.Status >= 0)
        {
            Searcher.Search.Begin(Searcher.Start, Searcher.Goal);
        }
        Searcher.Status = Pass(Searcher.Search);
        // Routes counts only the picks that returned a route, on either of the two found statuses.
        if (Searcher.Status == RouteSearchFound || Searcher.Status == RouteSearchRunningFound)
        {
            Routes += Pick(Searcher.Search).has_value();
        }
    }
}

void ReportTick(benchmark::State& State, uint64_t Routes)
{
    // Reports routes per benchmark iteration, that is per pass over all 50 searchers.
    State.counters["routes"] =
        benchmark::Counter(static_cast<double>(Routes) / static_cast<double>(State.iterations()));
}

void BM_RoutePassesSortedEveryCall(benchmark::State& State)
{
    const std::vector<FObstacleBox> Boxes = MakeBoxes();
    std::vector<FSearcher> Searchers = MakeSearchers();
    uint64_t Routes = 0;
    for (auto _ : State)
    {
        // The raw box vector goes to every call, so, as the header says, the obstacle index is
        // sorted inside each of the 50 passes.
        RunTick(
            Searchers, [&](FRouteSearch& Search) { return Search.FindRoute(Boxes, Radius, MaxDistance, 0); },
            [&](FRouteSearch& Search) { return Search.PickBestRoute(Boxes, Radius); }, Routes);
    }
    ReportTick(State, Routes);
}

void BM_RoutePassesCachedIndex(benchmark::State& State)
{
    const std::vector<FObstacleBox> Boxes = MakeBoxes();
    std::vector<FSearcher> Searchers = MakeSearchers();
    FRouteObstacleCache Cache;
    uint64_t Routes = 0;
    for (auto _ : State)
    {
        // The rebuild sits inside the timed loop once per tick, so its cost is spread over the 50
        // passes and compares with sorting in every call.
        Cache.Rebuild(Boxes);
        RunTick(
            Searchers, [&](FRouteSearch& Search) { return Search.FindRouteCached(Cache, Radius, MaxDistance, 0); },
            [&](FRouteSearch& Search) { return Search.PickBestRouteCached(Cache, Radius); }, Routes);
    }
    ReportTick(State, Routes);
}

// Whole searches, every pass until the search ends, then the pick.
void BM_CompleteSearchesCachedIndex(benchmark::State& State)
{
    const std::vector<FObstacleBox> Boxes = MakeBoxes();
    std::vector<FSearcher> Searchers = MakeSearchers();
    FRouteObstacleCache Cache;
    uint64_t Routes = 0;
    uint64_t Passes = 0;
    for (auto _ : State)
    {
        Cache.Rebuild(Boxes);
        for (FSearcher& Searcher : Searchers)
        {
            Searcher.Search.Begin(Searcher.Start, Searcher.Goal);
            int32_t Status = RouteSearchRunning;
            // Stops at MaxPasses or at the first status of zero or more; Passes counts every pass
            // run and is reported per iteration.
            for (int Pass = 0; Pass < MaxPasses && Status < 0; ++Pass, ++Passes)
            {
                Status = Searcher.Search.FindRouteCached(Cache, Radius, MaxDistance, 0);
            }
            // Only RouteSearchFound counts; a search cut off at MaxPasses with a negative status
            // is neither picked nor counted.
            Routes += Status == RouteSearchFound && Searcher.Search.PickBestRouteCached(Cache, Radius).has_value();
        }
    }
    ReportTick(State, Routes);
    State.counters["passes"] =
        benchmark::Counter(static_cast<double>(Passes) / static_cast<double>(State.iterations()));
}

void BM_RebuildUnchangedCache(benchmark::State& State)
{
    const std::vector<FObstacleBox> Boxes = MakeBoxes();
    FRouteObstacleCache Cache;
    for (auto _ : State)
    {
        Cache.Rebuild(Boxes);
        // Touching the first sweep list keeps the rebuild of unchanged boxes from being optimised
        // away.
        benchmark::DoNotOptimize(Cache.SweepLists[0].data());
    }
}

} // namespace

BENCHMARK(BM_RoutePassesSortedEveryCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoutePassesCachedIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompleteSearchesCachedIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildUnchangedCache)->Unit(benchmark::kMicrosecond);
