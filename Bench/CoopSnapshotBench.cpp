// Writing and reading a co-op snapshot of a busy level: four players, a
// handful of keys and code parts, 1,000 runtime objects and the placed-object
// bit sets. The host sends one every 50 ms to each client, so the bytes per
// client and second are reported beside the times.
#include "Coop/Messages/CoopMessages.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr size_t ObjectCount = 1000;
// There are more placed objects than runtime objects, so the Removed and OnlyBase bit sets cover
// 1,400 entries.
constexpr size_t PlacedObjectCount = 1400;
// 1000 / 50 = 20 snapshots per second.
constexpr double SnapshotsPerSecond = 1000.0 / 50.0;

FCoopSnapshot BusySnapshot()
{
    FCoopSnapshot Snapshot;
    Snapshot.Serial = 3;
    Snapshot.WorldTimeMs = 120000;
    Snapshot.Money = 1500.0f;
    Snapshot.TotalMoney = 9000.0f;
    for (uint32_t Id = 0; Id < 8; ++Id)
    {
        // Eight items. Even ids get true and the code "4711", odd ids get false and an empty
        // string.
        Snapshot.Items.push_back({Id, Id % 2 == 0, Id, 4, Id % 2 == 0 ? "4711" : ""});
    }
    // One player for each slot up to CoopMaxPlayers, each with twelve ammo values.
    for (uint8_t Number = 0; Number < CoopMaxPlayers; ++Number)
    {
        FCoopSnapshotPlayer Player;
        Player.Craft.PlayerNumber = Number;
        Player.Name = "Player " + std::to_string(Number);
        Player.Energy = Player.EnergyMax = 100.0f;
        Player.Ammo = std::vector<float>(12, 50.0f);
        Snapshot.Players.push_back(Player);
    }
    for (size_t Index = 0; Index < ObjectCount; ++Index)
    {
        FCoopSnapshotObject Object;
        Object.PlacedIndex = static_cast<uint32_t>(Index);
        // The multiply-and-modulo steps spread positions over 0 to 3999. For index 600: X = 4200 %
        // 4000 = 200, Y = 7800 % 4000 = 3800.
        Object.X = static_cast<float>(Index * 7 % 4000);
        Object.Y = static_cast<float>(Index * 13 % 4000);
        Object.Direction = static_cast<int8_t>(Index % 24);
        // Direction cycles through 0 to 23 and Heading through 1 to 48.
        Object.Heading = static_cast<uint8_t>(1 + Index % 48);
        Object.Energy = 30.0f;
        Snapshot.Objects.push_back(Object);
    }
    Snapshot.Removed = std::vector<bool>(PlacedObjectCount, false);
    Snapshot.OnlyBase = std::vector<bool>(PlacedObjectCount, false);
    // 1399 is the last placed-object index (1400 - 1).
    Snapshot.LiftRiders = {{1399, 0b0101}};
    return Snapshot;
}

void BM_WriteSnapshot(benchmark::State& State)
{
    const FCoopSnapshot Snapshot = BusySnapshot();
    size_t Bytes = 0;
    for (auto _ : State)
    {
        FCoopBytes Written = WriteSnapshot(Snapshot);
        // The snapshot never changes, so every write has the same size and the last one stands for
        // all.
        Bytes = Written.size();
        benchmark::DoNotOptimize(Written.data());
    }
    State.counters["bytes"] = static_cast<double>(Bytes);
    // A snapshot of N bytes costs one client 20 * N bytes a second.
    State.counters["bytes_per_client_per_s"] = static_cast<double>(Bytes) * SnapshotsPerSecond;
}
BENCHMARK(BM_WriteSnapshot)->Unit(benchmark::kMicrosecond);

void BM_ReadSnapshot(benchmark::State& State)
{
    // Written once outside the loop, so only reading is timed.
    const FCoopBytes Bytes = WriteSnapshot(BusySnapshot());
    for (auto _ : State)
    {
        // ReadSnapshot is given everything after the first byte of WriteSnapshot's output.
        FNetReader Reader(Bytes.data() + 1, Bytes.size() - 1);
        auto Snapshot = ReadSnapshot(Reader);
        if (!Snapshot)
        {
            State.SkipWithError("the snapshot did not read back");
            // Stops iterating once the read fails instead of timing failures.
            break;
        }
        benchmark::DoNotOptimize(Snapshot->Objects.data());
    }
}
BENCHMARK(BM_ReadSnapshot)->Unit(benchmark::kMicrosecond);
} // namespace
