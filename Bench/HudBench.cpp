// The HUD of one frame: the radar's dots for a level of 1,000 objects and the
// panel's draw commands at its fullest level (gauges, readouts, lamps, icon,
// radar pictures, lower panel and the dots). The goal is under 0.1 ms for
// both together.
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelFixture.h"
#include "FrontEnd/Hud/Radar.h"
#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace
{
constexpr size_t ObjectCount = 1000;
constexpr float PlayerX = 1500.0f;
constexpr float PlayerY = 1500.0f;

struct FHudWorld
{
    FLevel Level;
    std::vector<FObject> Objects;
    FResourceArchive Archive;
    FPanel Panel;
    FPanelStatus Status;
};

// Objects on a jittered grid over 3,200 x 3,200 level pixels around the
// player, about a third of them in radar reach: enemies, key and other
// items, lifts and ammunition; four in five have a runtime object that has
// moved from its placed position.
FHudWorld& World()
{
    static FHudWorld* Built = []
    {
        auto* World = new FHudWorld;
        const char* Kinds[] = {"tank", "turret", "item", "lift", "ammo", "walker", "item", "thing"};
        for (size_t Index = 0; Index < ObjectCount; ++Index)
        {
            FPlacedObject Object;
            Object.SubType = Kinds[Index % 8];
            Object.X = float((Index * 97) % 3200);
            Object.Y = float((Index * 61) % 3200);
            if (Object.SubType == "item" && Index % 16 == 2)
            {
                FBlock Key;
                Key.Keyword = "TYPE";
                Key.Name = "Key";
                Object.Class.Children.push_back(Key);
            }
            World->Level.PlacedObjects.push_back(std::move(Object));
            if (Index % 5 != 0)
            {
                FObject Runtime;
                Runtime.PlacedIndex = Index;
                Runtime.Motion.Position = {World->Level.PlacedObjects.back().X + 12.0f,
                                           World->Level.PlacedObjects.back().Y - 7.0f};
                World->Objects.push_back(std::move(Runtime));
            }
        }
        World->Archive = PanelFixture::PanelArchive().Open();
        auto Panel = LoadPanel(World->Archive);
        if (!Panel)
        {
            throw std::runtime_error(Panel.error());
        }
        World->Panel = std::move(*Panel);
        FPanelStatus& Status = World->Status;
        Status.Shield = 50;
        Status.ShieldMax = 100;
        Status.Energy = 80;
        Status.EnergyMax = 100;
        Status.Money = 123456;
        Status.Ammo = 42;
        Status.Speed = 7.25f;
        Status.X = PlayerX;
        Status.Y = PlayerY;
        Status.Killed = 17;
        Status.EnemiesLeft = 33;
        Status.TimeMs = 3723000;
        Status.WeaponSlot = 3;
        Status.LowSpeed = true;
        Status.Locked = true;
        return World;
    }();
    return *Built;
}

void RadarBlips(benchmark::State& State)
{
    FHudWorld& Hud = World();
    for (auto _ : State)
    {
        auto Blips = CollectRadarBlips(Hud.Level, Hud.Objects, PlayerX, PlayerY, 0);
        benchmark::DoNotOptimize(Blips.data());
    }
    State.counters["blips"] = double(CollectRadarBlips(Hud.Level, Hud.Objects, PlayerX, PlayerY, 0).size());
}
BENCHMARK(RadarBlips)->Unit(benchmark::kMicrosecond);

void PanelCommands(benchmark::State& State)
{
    FHudWorld& Hud = World();
    const auto Blips = CollectRadarBlips(Hud.Level, Hud.Objects, PlayerX, PlayerY, 0);
    FRandom Random;
    for (auto _ : State)
    {
        auto Commands = Hud.Panel.Draw(Hud.Status, Blips, 854, Random);
        benchmark::DoNotOptimize(Commands.data());
    }
}
BENCHMARK(PanelCommands)->Unit(benchmark::kMicrosecond);

// What the level loop does each drawn frame.
void PanelAndRadarFrame(benchmark::State& State)
{
    FHudWorld& Hud = World();
    FRandom Random;
    size_t CommandCount = 0;
    for (auto _ : State)
    {
        const auto Blips = CollectRadarBlips(Hud.Level, Hud.Objects, PlayerX, PlayerY, 0);
        auto Commands = Hud.Panel.Draw(Hud.Status, Blips, 854, Random);
        CommandCount = Commands.size();
        benchmark::DoNotOptimize(Commands.data());
    }
    State.counters["commands"] = double(CommandCount);
}
BENCHMARK(PanelAndRadarFrame)->Unit(benchmark::kMicrosecond);
} // namespace
