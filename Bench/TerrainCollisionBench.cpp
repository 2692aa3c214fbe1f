// Terrain contact queries of one sub-step: 500 moving circles against a level
// of about 10,000 terrain shapes, through the bucketed query, through the
// sweep-list windows alone, and by brute force: both sweep lists walked in
// full, every shape visited. All three give the same answers, which is
// checked before anything is timed. Goal: the bucketed query at least 20x
// faster than the sweep-list windows (and so than the brute force).
// Stable reference (callgrind, instructions a query): about 1,000 bucketed,
// 15,500 through the windows, 795,000 by brute force.
#include "Game/Level/Level.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Support/TerrainFullWalk.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace
{

constexpr uint32_t Columns = 180;
constexpr uint32_t Rows = 360;
constexpr int CircleCount = 500;

void Place(FLevel& Level, uint32_t Column, uint32_t Row, int Layer, ETerrainKind Kind)
{
    // Cells are stored column by column: column 2, row 5 is index 2 * 360 + 5 = 725, with the
    // product taken in 64 bits.
    Level.Cells[static_cast<uint64_t>(Column) * Rows + Row].Layers[Layer] = static_cast<int16_t>(Kind);
}

// Ground with holes, scattered obstacles and walls, and lakes.
FLevel MakeLevel()
{
    FLevel Level;
    Level.MapColumns = Columns;
    Level.MapRows = Rows;
    // Width is 179 * 64 = 11,456 and Height 359 * 32 = 11,488: one fewer than the columns and the
    // rows, times 64 and 32.
    Level.Width = (Columns - 1) * 64;
    Level.Height = (Rows - 1) * 32;
    Level.Cells.resize(static_cast<uint64_t>(Columns) * Rows);
    // Every kind from 0 up to Water is pushed in order, so each kind's index in ObjectKinds equals
    // its enum value.
    for (uint8_t Kind = 0; Kind <= static_cast<uint8_t>(ETerrainKind::Water); ++Kind)
    {
        Level.ObjectKinds.push_back(static_cast<ETerrainKind>(Kind));
    }
    std::mt19937 Random(42);
    std::uniform_int_distribution<int> Percent(0, 99);
    for (uint32_t C = 0; C < Columns; ++C)
    {
        for (uint32_t R = 0; R < Rows; ++R)
        {
            // Lakes fill 12-column by 24-row blocks whose block coordinates sum to a multiple of
            // 5; for example, columns 0 to 11 with rows 0 to 23 form a lake.
            const bool bLake = (C / 12 + R / 24) % 5 == 0;
            const int Roll = Percent(Random);
            Place(Level, C, R, TerrainLayerGround,
                  bLake ? ETerrainKind::Water : (Roll < 60 ? ETerrainKind::Ground : ETerrainKind::None));
            // The second roll is drawn only when the first misses, so about 6% of dry cells get an
            // obstacle and 3% of the remaining 94% get a horizontal wall.
            if (!bLake && Percent(Random) < 6)
            {
                Place(Level, C, R, TerrainLayerWall, ETerrainKind::Obstacle);
            }
            else if (!bLake && Percent(Random) < 3)
            {
                Place(Level, C, R, TerrainLayerWall, ETerrainKind::HorizontalWall);
            }
        }
    }
    return Level;
}

struct FMove
{
    FCircle Previous;
    FCircle Current;
    // Passed as the query's SkipWater argument; it is set for every third circle (I = 0, 3, 6 and
    // so on), which is 167 of the 500.
    uint8_t SkipWater = 0;
};

std::vector<FMove> MakeMoves()
{
    std::mt19937 Random(7);
    std::uniform_int_distribution<uint32_t> Column(0, Columns - 1);
    std::uniform_int_distribution<uint32_t> Row(0, Rows - 1);
    std::uniform_real_distribution<float> Offset(0.0f, TerrainCell);
    std::uniform_real_distribution<float> Step(-12.0f, 12.0f);
    std::uniform_real_distribution<float> Radius(6.0f, 24.0f);
    std::vector<FMove> Moves;
    for (int I = 0; I < CircleCount; ++I)
    {
        const uint32_t C = Column(Random);
        const uint32_t R = Row(Random);
        // X grows with row plus column and Y with row minus column, each step by TerrainHalfCell,
        // so Y is negative where the column exceeds the row; the offset adds up to one
        // TerrainCell.
        const float X = static_cast<float>(R + C) * TerrainHalfCell + Offset(Random);
        const float Y = (static_cast<float>(R) - static_cast<float>(C)) * TerrainHalfCell + Offset(Random);
        const float Size = Radius(Random);
        // Each circle moves at most 12 units per axis from Previous to Current and keeps its
        // radius.
        Moves.push_back({{X, Y, Size}, {X + Step(Random), Y + Step(Random), Size}, static_cast<uint8_t>(I % 3 == 0)});
    }
    return Moves;
}

const FTerrainCollision& Collision()
{
    // Built once on first use and shared by all the benchmarks; a failed build throws
    // std::runtime_error carrying the builder's error text.
    static const FTerrainCollision Built = []
    {
        auto Result = BuildTerrainCollision(MakeLevel());
        if (!Result)
        {
            throw std::runtime_error(Result.error());
        }
        return std::move(*Result);
    }();
    return Built;
}

std::optional<FTerrainContact> BruteForce(const FTerrainCollision& Terrain, const FMove& Move)
{
    // Wraps the full walk in the same signature as the query lambdas, so RunSubStep can take it as
    // its query.
    return Fixture::WalkSweepListsInFull(Terrain, Move.Previous, Move.Current, Move.SkipWater);
}

template <typename TQuery>
void RunSubStep(benchmark::State& State, TQuery&& Query)
{
    const FTerrainCollision& Terrain = Collision();
    const std::vector<FMove> Moves = MakeMoves();
    for (const FMove& Move : Moves)
    {
        // Every move's answer must match FindTerrainContact's before anything is timed, so all
        // three benchmarks time the same answers.
        if (!Fixture::SameContact(Query(Terrain, Move),
                                  FindTerrainContact(Terrain, Move.Previous, Move.Current, Move.SkipWater)))
        {
            State.SkipWithError("the answers differ from the bucketed query's");
            return;
        }
    }
    uint64_t Contacts = 0;
    for (auto _ : State)
    {
        // Reset on each iteration, so the contacts counter shows the hits of one sub-step, not a
        // running total.
        Contacts = 0;
        for (const FMove& Move : Moves)
        {
            const auto Contact = Query(Terrain, Move);
            Contacts += Contact.has_value();
            benchmark::DoNotOptimize(Contact);
        }
    }
    State.counters["shapes"] = static_cast<double>(Terrain.Shapes.size());
    State.counters["contacts"] = static_cast<double>(Contacts);
    // A rate counter, reported as queries answered per second of measured time.
    State.counters["queries"] =
        benchmark::Counter(static_cast<double>(Moves.size()) * State.iterations(), benchmark::Counter::kIsRate);
}

void BM_FindTerrainContact(benchmark::State& State)
{
    RunSubStep(State, [](const FTerrainCollision& Terrain, const FMove& Move)
               { return FindTerrainContact(Terrain, Move.Previous, Move.Current, Move.SkipWater); });
}

void BM_FindTerrainContactBySweep(benchmark::State& State)
{
    RunSubStep(State, [](const FTerrainCollision& Terrain, const FMove& Move)
               { return FindTerrainContactBySweep(Terrain, Move.Previous, Move.Current, Move.SkipWater); });
}

void BM_BruteForceFullWalk(benchmark::State& State)
{
    RunSubStep(State, BruteForce);
}

void BM_BuildTerrainCollision(benchmark::State& State)
{
    const FLevel Level = MakeLevel();
    for (auto _ : State)
    {
        // Builds from the same level on each iteration and keeps the whole result from being
        // optimised away.
        benchmark::DoNotOptimize(BuildTerrainCollision(Level));
    }
}

} // namespace

BENCHMARK(BM_FindTerrainContact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindTerrainContactBySweep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceFullWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildTerrainCollision)->Unit(benchmark::kMillisecond);
