// Seeds of the level files target: the seven level files of a built level,
// joined by the target's part marker.
#include "Fuzz/Seeds/FuzzSeeds.h"

#include "Support/LevelBuilder.h"

#include <array>

namespace FuzzSeeds
{
namespace
{
using FBytes = std::vector<uint8_t>;

FBytes AsBytes(std::string_view Text)
{
    // Copies the characters only, with no terminating zero.
    return FBytes(Text.begin(), Text.end());
}

FBytes Bundle(const Fixture::FLevelBuilder& Builder)
{
    // Class library texts are looked up by their file name, so the two library parts below must
    // use the same backslash names as the builder.
    const auto Libraries = Builder.ClassLibraryTexts();
    const auto LibraryText = [&](const std::string& Name)
    {
        const auto Found = Libraries.find(Name);
        // A library that the builder has no text for falls back to "1.3\n" alone, so that part is
        // never empty. Plain, which adds no classes, gets this for both library parts.
        return Found == Libraries.end() ? std::string("1.3\n") : Found->second;
    };
    // The order must match the seven parts listed at LevelPartMarker, because the target splits
    // its input back into the parts by position.
    const std::array<FBytes, 7> Parts{
        AsBytes(Builder.ObjectListText()),
        Builder.PlacementBytes(),
        AsBytes(Builder.LevelObjectText()),
        AsBytes(Builder.PatrolPathText()),
        Fixture::WriteTerrainGraphics(Builder.GraphicsSpec()),
        AsBytes(LibraryText("common\\objects.3dc")),
        AsBytes(LibraryText("cave\\cave.3dc")),
    };
    FBytes Bytes;
    for (size_t Index = 0; Index < Parts.size(); ++Index)
    {
        // The marker goes only between parts, so seven parts give six markers.
        if (Index != 0)
        {
            Bytes.insert(Bytes.end(), LevelPartMarker.begin(), LevelPartMarker.end());
        }
        Bytes.insert(Bytes.end(), Parts[Index].begin(), Parts[Index].end());
    }
    return Bytes;
}
} // namespace

FSeedFiles LevelFilesSeeds()
{
    Fixture::FLevelBuilder Plain;
    Plain.Grid(3, 2);

    Fixture::FLevelBuilder Busy;
    // Busy puts walls, water, a bridge and a roof on one grid, and also places objects with and
    // without extra properties.
    Busy.Grid(6, 5).Wall(2, 1).Water(3, 3).Terrain(1, 1, ETerrainKind::Bridge).Terrain(4, 4, ETerrainKind::Roof);
    Busy.Place("tank", 100, 50, {{"Dir", "sw_1"}}).Place("crate", 20, 30).Place("turret", 200, 100);
    Busy.Place(Fixture::FObjectSpec{"cash", "5, 6", {{"Reward", "25"}}, {"gold"}, {}});
    // Path 2 has no points, so an empty path also reaches the target.
    Busy.PatrolPath(1, {{100, 50}, {200, 50}}).PatrolPath(2, {});
    Busy.LevelProperty("DIFFICULTY-LEVEL", "1");
    Busy.PlacementRecord(0, 0, -1).PlacementRecord(1, 0, 99);

    Fixture::FLevelBuilder Inherited;
    // Inherited chains classes through parent names (boss, heavy-tank, tank) and gives boss the
    // cave library. Its zone library part therefore gets real text, not the fallback.
    Inherited.Grid(2, 2).ClearTerrain().Ground(0, 0);
    Inherited.AddDefaults("common\\objects.3dc", {{"Altitude", "3"}});
    Inherited.AddClass({"heavy-tank", "tank", {{"Override-Attributes", ""}}, {}, {}});
    Inherited.AddClass({"boss", "heavy-tank", {{"GAF-index", "4"}}, {}, "cave\\cave.3dc"});
    Inherited.Place("boss", 10, 10);

    return {{"plain.bundle", Bundle(Plain)}, {"busy.bundle", Bundle(Busy)}, {"inherited.bundle", Bundle(Inherited)}};
}
} // namespace FuzzSeeds
