// Loading a large level: 1000 x 2000 terrain cells, 500 classes in
// inheritance chains of ten, 2000 placed objects. Goal: under 200 ms a load.

#include "Game/Level/LevelLoader.h"
#include "Support/BlockTextBuilder.h"
#include "Support/LevelBuilder.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <string>

namespace
{
// With ChainLength this makes 50 chains of ten classes each, class-0 to class-9 being the first.
constexpr int ClassCount = 500;
constexpr int ChainLength = 10;
constexpr int ObjectCount = 2000;

// Builds class-Index with four properties and two child blocks; for Index 13 the parent is
// class-12 and the properties are Energy-Max 13, Level-3 1, the tab-holding ammo-6 key and
// Altitude 4.5.
Fixture::FClassSpec ChainClass(int Index)
{
    // Every tenth class starts a chain below "tank"; the others derive from
    // the class before them.
    const std::string Parent = Index % ChainLength == 0 ? "tank" : fmt::format("class-{}", Index - 1);
    Fixture::FClassSpec Class{fmt::format("class-{}", Index), Parent, {}, {}, {}};
    Class.Properties = {{"Energy-Max", fmt::format("{}", Index)},
                        {fmt::format("Level-{}", Index % ChainLength), "1"},
                        {"HAVE\tammo-" + std::to_string(Index % 7), ""},
                        {"Altitude", fmt::format("{}.5", Index % 9)}};
    Class.Children = {Fixture::MakeBlock("TYPE", "Explosion", {{"Name", fmt::format("blast-{}", Index)}}),
                      Fixture::MakeBlock("Energy", "", {{"Initial", "10"}})};
    // Indices 0, 3, ..., 498 get a library: 167 of the 500 classes.
    if (Index % 3 == 0)
    {
        Class.Library = "cave\\cave.3dc";
    }
    return Class;
}

const Fixture::FLevelBuilder& LargeLevel()
{
    // Built once on the first call and kept for the process, so every iteration reads the same
    // fixture and none pays for building it.
    static const Fixture::FLevelBuilder Builder = []
    {
        Fixture::FLevelBuilder Level;
        Level.Grid(1000, 2000);
        Level.FillTerrain(100, 100, 199, 299, ETerrainKind::Obstacle);
        Level.FillTerrain(300, 300, 399, 599, ETerrainKind::Water);
        for (int Index = 0; Index < ClassCount; ++Index)
        {
            Level.AddClass(ChainClass(Index));
        }
        // Counting from 1 places 1999 objects, and class-0 is used by Index 500, 1000 and 1500.
        // The modulo first wraps Y at Index 1133 and X at Index 1622.
        for (int Index = 1; Index < ObjectCount; ++Index)
        {
            const float X = static_cast<float>((Index * 37) % 60000);
            const float Y = static_cast<float>((Index * 53) % 60000);
            Level.Place(fmt::format("class-{}", Index % ClassCount), X, Y, {{"Dir", "se_1"}});
        }
        // The game's archive holds thousands of other entries, as many as
        // its 32 KB of names allow.
        for (int Index = 0; Index < 3000; ++Index)
        {
            Level.SetFile(fmt::format("s\\{}.gaf", Index), std::string_view("GAF"));
        }
        for (int Path = 0; Path < 50; ++Path)
        {
            // Each path has three points; path 7 runs (7,0), (7,100), (107,100).
            Level.PatrolPath(Path, {{Path, 0}, {Path, 100}, {Path + 100, 100}});
        }
        return Level;
    }();
    return Builder;
}

void BM_LoadLargeLevel(benchmark::State& State)
{
    // The archive is opened once, outside the timed loop, so only LoadLevel is measured.
    const FResourceArchive Archive = LargeLevel().Open();
    for (auto _ : State)
    {
        auto Level = LoadLevel(Archive, LargeLevel().LevelPath());
        if (!Level)
        {
            // A failed load reports its message and stops the loop rather than timing failures.
            State.SkipWithError(Level.error().c_str());
            break;
        }
        // Using the result keeps the optimiser from dropping the load.
        benchmark::DoNotOptimize(Level->PlacedObjects.data());
    }
}
BENCHMARK(BM_LoadLargeLevel)->Unit(benchmark::kMillisecond);
} // namespace
