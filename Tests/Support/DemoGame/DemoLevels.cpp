#include "Support/DemoGame/DemoLevels.h"

#include "Support/BlockTextBuilder.h"
#include "Support/DemoGame/DemoClasses.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/DemoGame/DemoTerrain.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace DemoGame
{
namespace
{
using Fixture::FLevelBuilder;

constexpr uint32_t Columns = 20;
constexpr uint32_t Rows = 32;
// The wall that splits the level is two rows of blocks, GateRow and the row
// above; the gate stands on the tile of GateRow in the gap.
constexpr uint32_t GateRow = 15;
constexpr uint32_t GapColumn = 9;
// The top tiles of the pool and of the pillar, each of four tiles, where
// they stand clear of every object and path around them.
constexpr std::array<std::pair<uint32_t, uint32_t>, 6> PoolTops{{{4, 4}, {3, 3}, {5, 5}, {6, 4}, {7, 5}, {8, 6}}};
constexpr std::array<std::pair<uint32_t, uint32_t>, 3> PillarTops{{{11, 19}, {15, 19}, {6, 26}}};

std::string Position(float X, float Y)
{
    return fmt::format("{:.3f}, {:.3f}", X, Y);
}

// The wide level's halls run on to the east; the others are one screen
// and a bit.
uint32_t ColumnsOf(size_t Index)
{
    return Index == WideLevel ? WideLevelColumns : Columns;
}

FTileMap LevelTiles(size_t Index)
{
    const uint32_t Width = ColumnsOf(Index);
    // One empty column and two empty rows beyond the ground, as the original
    // game needs them; the rock round the ground is the outer wall.
    FTileMap Tiles(Width + 1, Rows + 2);
    Tiles.Fill(0, 0, Width - 2, Rows - 2, ETileLook::Ground);
    Tiles.Fill(0, GateRow - 1, Width - 2, GateRow, ETileLook::Wall);
    // The gap: the gate's tile and the two above it, a passage as wide as
    // two cells where it is narrowest.
    Tiles.Set(GapColumn, GateRow, ETileLook::Ground);
    Tiles.Set(GapColumn - 1, GateRow - 1, ETileLook::Ground);
    Tiles.Set(GapColumn + 1, GateRow - 1, ETileLook::Ground);
    // A pool and a pillar that move with the level number, so that no two
    // levels in a row look alike; the pillar moves every second level.
    const size_t Shift = Index % PoolTops.size();
    const auto [PoolColumn, PoolRow] = PoolTops[Shift];
    Tiles.SetBlock(PoolColumn, PoolRow, ETileLook::Water);
    const auto [PillarColumn, PillarRow] = PillarTops[Shift / 2];
    Tiles.SetBlock(PillarColumn, PillarRow, ETileLook::Wall);
    return Tiles;
}

void LayTerrain(FLevelBuilder& Builder, size_t Index)
{
    const FTileMap Tiles = LevelTiles(Index);
    Builder.Grid(Tiles.Columns(), Tiles.Rows());
    LayTiles(Builder, Tiles);
}

void PlaceEnemies(FLevelBuilder& Builder, size_t Index)
{
    // Above the gate: a cop, a turret and a roller; below it the rest.
    Builder.Place("cop", 900, 200, {{"Dir", "w"}});
    Builder.Place("turret", 1050, 380, {{"Dir", "s"}});
    Builder.Place("roller", 700, 350);
    // Beside its path rather than on a point of it: a patroller first walks
    // to the nearest point and only moves on once it has arrived there.
    Builder.Place("walker", 290, 650);
    Builder.PatrolPath(1, {{250, 620}, {550, 620}, {550, 760}, {250, 760}});
    Builder.Place("burner", 1000, 620);
    Builder.Place("jeep", 900, 760);
    Builder.Place("heli", 400, 860);
    Builder.Place("spider", 1100, 880);
    Builder.Place("tank", 760, 900);
    // The later zones breed spiders in a nest in the far corner.
    if (Builder.Zone() == "hitek" || Builder.Zone() == "cpu")
    {
        Builder.Place("spider-nest", 1150, 960);
    }
    // Within its engagement radius of the start, and of the corner its hits
    // push the craft into.
    if (Index == TurretLevel)
    {
        Builder.Place("turret", 300, 150, {{"Dir", "w"}});
    }
}

// The saving plot of "cave\t1c1" costs all the cash a rich player has, as
// the save check expects of that level.
std::string SavingPrice(const FLevelBuilder& Builder)
{
    return Builder.LevelPath() == "cave\\t1c1" ? "-100000" : "-50";
}

void PlaceItems(FLevelBuilder& Builder)
{
    Builder.Place("cash", 320, 96);
    Builder.Place("cash", 360, 96);
    Builder.Place("energy-pack", 200, 300);
    Builder.Place("shield-pack", 240, 300);
    Builder.Place("ammo-pack", 600, 200);
    Builder.Place("surprise-box", 800, 420);
    Builder.Place("key-1", 1100, 120);
    Builder.Place("mine", 500, 400, {{"Dir", "e"}});
    Builder.Place("mine", 520, 700, {{"Dir", "s"}});
    Builder.Place("saving-zone", 160, 420);
    Builder.Place("saving-plot", 160, 420, {{"Reward", SavingPrice(Builder)}});
    Builder.Place(Builder.Zone() + "-rock", 700, 120);
    // The last computer level guards its final computer with orbiters.
    if (Builder.LevelPath() == "cpu\\t3p2")
    {
        Builder.Place("final-pc", 1000, 200);
    }
    // A row of weld seams in the hitek towers, close enough to go off in a chain.
    if (Builder.Zone() == "hitek")
    {
        for (const float X : {860.0f, 910.0f, 960.0f})
        {
            Builder.Place("soudure", X, 430);
        }
    }
}

// Next is the lift's "3do-file" and the zone it leads to; a file that
// begins with '*' ends the campaign.
void PlaceGateAndLift(FLevelBuilder& Builder, std::string_view NextFile, std::string_view NextZone)
{
    const FVector2 Gate = TileCentre(GapColumn, GateRow);
    Builder.Place("gate", Gate.X, Gate.Y);
    FBlock Lift = Fixture::MakeBlock("TYPE", "Lift", {{"3do-file", std::string(NextFile)}});
    if (!NextZone.empty())
    {
        Lift.Properties.push_back({"Scenery", std::string(NextZone)});
    }
    Builder.Place(Fixture::FObjectSpec{"lift", Position(Gate.X, 860), {}, {}, {std::move(Lift)}});
}

// The demo's level shows its enemies going about their business beside the
// demo's route, none armed within its reach: on every difficulty the craft
// lives to the last record, which ends the demo. (The armed seekers and
// trackers of the other levels cross the whole level to a craft on the
// harder difficulties and shoot an idle one down in seconds.) The turret
// stands farther than its fire range from every point of the route.
void PlaceDemoEnemies(FLevelBuilder& Builder, size_t)
{
    Builder.Place("turret", 1150, 300, {{"Dir", "w"}});
    Builder.Place("roller", 700, 350);
    Builder.Place("walker", 790, 160);
    Builder.PatrolPath(1, {{760, 180}, {1000, 180}, {1000, 340}, {760, 340}});
}

using FEnemyPlacer = void (*)(FLevelBuilder&, size_t);

FLevelBuilder BuildLevel(const FCampaignLevel& Level, size_t Variant, std::string_view NextFile,
                         std::string_view NextZone, FEnemyPlacer Enemies = PlaceEnemies)
{
    FLevelBuilder Builder{std::string(Level.Zone), std::string(Level.File)};
    AddDemoClasses(Builder);
    LayTerrain(Builder, Variant);
    Builder.PlayerStart(PlayerStartX, PlayerStartY);
    Enemies(Builder, Variant);
    PlaceItems(Builder);
    PlaceGateAndLift(Builder, NextFile, NextZone);
    Builder.LevelProperty("LEVEL-NAME", fmt::format("Level {}", Level.Id));
    Builder.LevelProperty("LEVEL-ID", std::string(Level.Id));
    return Builder;
}

void AddLevelFiles(FEntrySet& Entries, const FLevelBuilder& Builder)
{
    for (FArchiveFile& File : Builder.Files())
    {
        // The class libraries and tiles are the same for every level of a
        // zone: the first copy stays.
        if (!Entries.Contains(File.Name))
        {
            Entries.Add(File.Name, std::move(File.Data));
        }
    }
}
} // namespace

FLevelBuilder CampaignLevelBuilder(size_t Index)
{
    if (Index + 1 < CampaignLevels.size())
    {
        const FCampaignLevel& Next = CampaignLevels[Index + 1];
        return BuildLevel(CampaignLevels[Index], Index, Next.File, Next.Zone);
    }
    return BuildLevel(CampaignLevels[Index], Index, "*", "");
}

FLevelBuilder DemoReplayLevelBuilder()
{
    FLevelBuilder Builder = BuildLevel({"0.0", DemoLevelZone, DemoLevelFile}, 1, "*", "", PlaceDemoEnemies);
    // On the first stretch of the demo's route: the demo craft is rich enough
    // to open the map.
    Builder.Place("cash-chest", 240, PlayerStartY);
    return Builder;
}

FLevelBuilder TourLevelBuilder()
{
    FLevelBuilder Builder = BuildLevel({"0.1", TourLevelZone, TourLevelFile}, 1, "*", "");
    Builder.NoPlayerStart();
    Builder.LevelProperty("LEVEL-NAME", "Tour of the caves");
    return Builder;
}

void AddCampaignLevels(FEntrySet& Entries)
{
    for (size_t Index = 0; Index < CampaignLevels.size(); ++Index)
    {
        AddLevelFiles(Entries, CampaignLevelBuilder(Index));
    }
    AddLevelFiles(Entries, DemoReplayLevelBuilder());
    AddLevelFiles(Entries, TourLevelBuilder());
}
} // namespace DemoGame
