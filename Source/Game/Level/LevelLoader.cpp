/*
 * Loads one level into an FLevel in a fixed order. The object list and terrain placement come
 * first, then the level-object text (the .3do or the saved text), then class libraries and placed
 * objects, patrol paths and finally terrain graphics. Each step stops at its first error and
 * passes it up. FLoadContext carries the archive, the level path and the zone (all before the last
 * backslash). Once LoadObjects fills in the archive's name list, class and GAF lookups share it.
 * Terrain graphics run last because their MAP_ size is compared with the cell grid that the
 * placement file sized.
 */
#include "Game/Level/LevelLoader.h"

#include "Game/Level/ClassLibraries.h"
#include "Game/Level/LevelFiles.h"
#include "Game/Level/PatrolPaths.h"
#include "Game/Level/PlacedObjects.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/BlockText/ClassSelfCheck.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

#include <fmt/format.h>

#include <cassert>
#include <cstdio>

namespace
{
// Everything one load needs besides the record it fills.
struct FLoadContext
{
    // Held by reference, so the archive must outlive the load.
    const FResourceArchive& Archive;
    std::string_view LevelPath;
    std::string_view Zone;
    // Empty until LoadObjects lists the archive; the class and GAF lookups after it read this
    // list.
    std::vector<std::string> ArchiveNames;
    // Set when saved text replaces the .3do. It turns on reading DIFFICULTY-LEVEL and turns off
    // the OBJECT-COUNT check.
    bool bSaved = false;
};

// Runs once per process, whichever thread loads first.
bool ClassesChecked()
{
    // Initialising a function-local static is thread-safe, and the first outcome is kept: a failed
    // check stays false for every later load.
    static const bool bClassesChecked = RunDataSelfCheck();
    return bClassesChecked;
}

std::string WithExtension(std::string_view LevelPath, std::string_view Extension)
{
    // Appends the extension directly: "zone\lvl1" with ".3do" gives "zone\lvl1.3do".
    return fmt::format("{}{}", LevelPath, Extension);
}

std::expected<FBlock, std::string> ReadLevelObjects(const FLoadContext& Context,
                                                    std::optional<std::string_view> SavedLevelText)
{
    // Both branches overwrite this before it is tested.
    std::expected<FBlock, std::string> Root;
    if (SavedLevelText)
    {
        Root = ParseBlockFile(*SavedLevelText);
    }
    else
    {
        const auto Text = ReadTextResource(Context.Archive, WithExtension(Context.LevelPath, ".3do"));
        if (!Text)
        {
            return std::unexpected(Text.error());
        }
        Root = ParseBlockFile(*Text);
    }
    if (!Root)
    {
        // A parse error is labelled with the .3do name even when it came from saved text.
        return std::unexpected(fmt::format("{}.3do: {}", Context.LevelPath, Root.error()));
    }
    return Root;
}

void ReadLevelHeader(const FBlock& Root, bool bSaved, FLevel& Level)
{
    Level.Name = Root.Get("LEVEL-NAME");
    Level.Id = Root.Get("LEVEL-ID");
    if (bSaved)
    {
        // Difficulty stays empty if ParseInt rejects the value.
        Level.Difficulty = ParseInt(Root.Get("DIFFICULTY-LEVEL"));
    }
}

std::expected<void, std::string> PlaceObject(const FLoadContext& Context, const FClassMap& Classes, FBlock&& Record,
                                             FLevel& Level)
{
    // The lookup key is lower-cased, so a class name matches in any letter case.
    const std::string ClassName(Record.Get("Class-name"));
    const auto Class = Classes.find(ToLowerAscii(ClassName));
    if (Class == Classes.end())
    {
        return std::unexpected(fmt::format("{}.3do: unknown class '{}'", Context.LevelPath, ClassName));
    }
    std::vector<std::string> HaveItems;
    // Have lines are taken out of the record before merging, so they reach the object only through
    // HaveItems.
    RemoveHaveLines(Record.Properties, HaveItems);
    FBlock Merged = Class->second.Resolved;
    MergeBlock(Merged, Record, true);
    // Position is parsed before the merged block moves into BuildPlacedObject; a bad position is
    // reported only after the build succeeds.
    const auto Position = ParsePoint(Merged.Get("Position"));
    auto Object = BuildPlacedObject(Context.ArchiveNames, Context.Zone, ClassName, std::move(Merged));
    if (!Object)
    {
        return std::unexpected(fmt::format("{}.3do: {}", Context.LevelPath, Object.error()));
    }
    if (!Position)
    {
        return std::unexpected(
            fmt::format("{}.3do: {}", Context.LevelPath, fmt::format("invalid position for '{}'", ClassName)));
    }
    Object->X = Position->first;
    Object->Y = Position->second;
    // Taken before push_back, so it equals the new element's index.
    Object->Index = static_cast<int64_t>(Level.PlacedObjects.size());
    Object->HaveItems = std::move(HaveItems);
    Level.PlacedObjects.push_back(std::move(*Object));
    return {};
}

std::expected<void, std::string> PlaceObjects(const FLoadContext& Context, const FClassMap& Classes, FBlock& Root,
                                              FLevel& Level)
{
    // Only create-object children, in any letter case, become objects, in text order. Each one is
    // moved into PlaceObject.
    for (FBlock& Child : Root.Children)
    {
        if (ToLowerAscii(Child.Keyword) != "create-object")
        {
            continue;
        }
        if (auto Placed = PlaceObject(Context, Classes, std::move(Child), Level); !Placed)
        {
            return Placed;
        }
    }
    return {};
}

// The class map ends here: its resolved blocks move into the record.
void StoreClasses(const FLoadContext& Context, FClassMap&& Classes, FLevel& Level)
{
    // For each class, a non-empty GAF path goes into ClassGafs and a prototype goes into
    // Prototypes when it can be built. A class whose build fails gets no prototype, so
    // SpawnPlacedObject cannot create it.
    Level.Classes.reserve(Classes.size());
    for (auto& [Key, Entry] : Classes)
    {
        auto GafPath = FindObjectGaf(Context.ArchiveNames, Context.Zone, Entry.Resolved.Get("GAF-name"));
        if (GafPath && !GafPath->empty())
        {
            Level.ClassGafs.emplace(Key, std::move(*GafPath));
        }
        // The prototype is named from the declared block's Name, not from the lower-cased map key.
        std::string ClassName(Entry.Declared.Get("Name"));
        auto Prototype = BuildPlacedObject(Context.ArchiveNames, Context.Zone, std::move(ClassName), Entry.Resolved);
        if (Prototype)
        {
            Level.Prototypes.emplace(Key, std::move(*Prototype));
        }
        // Moved last, because the GAF lookup and the prototype build both read Entry.Resolved.
        Level.Classes.emplace(Key, std::move(Entry.Resolved));
    }
}

std::expected<void, std::string> CheckObjectCount(const FLoadContext& Context, const FBlock& Root, const FLevel& Level)
{
    const auto Count = ParseInt(Root.Get("OBJECT-COUNT"));
    // OBJECT-COUNT must parse, be non-negative and equal the number of placed objects; 12 against
    // 11 create-object blocks fails.
    if (!Count || *Count < 0 || static_cast<size_t>(*Count) != Level.PlacedObjects.size())
    {
        return std::unexpected(fmt::format("{}.3do: OBJECT-COUNT does not match {} objects", Context.LevelPath,
                                           Level.PlacedObjects.size()));
    }
    return {};
}

std::expected<void, std::string> LoadPatrolPaths(const FLoadContext& Context, FLevel& Level)
{
    // The read result goes to ParseBlockResource unchecked, and only the parsed result is tested.
    const auto Root = ParseBlockResource(ReadTextResource(Context.Archive, WithExtension(Context.LevelPath, ".3dp")));
    if (!Root)
    {
        return std::unexpected(fmt::format("{}.3dp: {}", Context.LevelPath, Root.error()));
    }
    auto Paths = ReadPatrolPaths(*Root, Context.LevelPath);
    if (!Paths)
    {
        // ReadPatrolPaths was given the level path for its own error texts, so its error is passed
        // on unchanged.
        return std::unexpected(std::move(Paths.error()));
    }
    Level.PatrolPaths = std::move(*Paths);
    return {};
}

std::expected<void, std::string> LoadTerrainGraphics(const FLoadContext& Context, const FBlock& Root, FLevel& Level)
{
    // With 3DG-FILENAME, the file is looked up in the zone folder and recorded as written.
    // Otherwise the level path plus ".3dg" is used and recorded relative to the zone: "zone\lvl1"
    // gives "lvl1.3dg".
    const std::string_view FileName = Root.Get("3DG-FILENAME");
    std::string Path;
    if (!FileName.empty())
    {
        Path = fmt::format("{}\\{}", Context.Zone, FileName);
        Level.TerrainGraphicsFile = FileName;
    }
    else
    {
        Path = WithExtension(Context.LevelPath, ".3dg");
        Level.TerrainGraphicsFile = WithExtension(Context.LevelPath.substr(Context.Zone.size() + 1), ".3dg");
    }
    if (auto Read = ReadTerrainGraphics(Context.Archive, Path, Level); !Read)
    {
        return Read;
    }
    // MAP_ must match the .3di cell grid, which LoadTerrain has already sized.
    if (Level.MapColumns != Level.CellColumns() || Level.MapRows != Level.CellRows())
    {
        return std::unexpected(
            fmt::format("{}: MAP_ grid {}x{} does not match .3DI extents", Path, Level.MapColumns, Level.MapRows));
    }
    return {};
}

std::expected<void, std::string> LoadTerrain(const FLoadContext& Context, FLevel& Level)
{
    // The object list must come first, because ReadTerrainPlacement reads the ObjectKinds it
    // builds.
    if (auto Read = ReadLevelObjectList(Context.Archive, WithExtension(Context.LevelPath, ".3dx"), Context.Zone, Level);
        !Read)
    {
        return Read;
    }
    return ReadTerrainPlacement(Context.Archive, WithExtension(Context.LevelPath, ".3di"), Level);
}

std::expected<void, std::string> LoadObjects(FLoadContext& Context, FBlock& Root, FLevel& Level)
{
    // Listed once here and shared by LoadClassMap, PlaceObjects and StoreClasses.
    Context.ArchiveNames = Context.Archive.ListNames();
    auto Classes = LoadClassMap(Context.Archive, Context.ArchiveNames, Context.Zone);
    if (!Classes)
    {
        return std::unexpected(std::move(Classes.error()));
    }
    if (auto Placed = PlaceObjects(Context, *Classes, Root, Level); !Placed)
    {
        return Placed;
    }
    // Runs after PlaceObjects, because it consumes the class map that placement looks classes up
    // in.
    StoreClasses(Context, std::move(*Classes), Level);
    if (!Context.bSaved)
    {
        return CheckObjectCount(Context, Root, Level);
    }
    return {};
}
} // namespace

std::expected<void, std::string> RequireClassesChecked(bool bClassesChecked)
{
    if (bClassesChecked)
    {
        return {};
    }
    // Printed before the assert, so the failure shows even when NDEBUG removes the assert; such
    // builds then refuse through the returned error.
    std::fprintf(stderr, "Assertion failed: bClassesChecked (Source\\Game\\Level)\n");
    assert(bClassesChecked);
    return std::unexpected(std::string("class resolution self-check failed"));
}

std::expected<FLevel, std::string> LoadLevel(const FResourceArchive& Archive, std::string_view LevelPath,
                                             std::optional<std::string_view> SavedLevelText)
{
    if (auto Checked = RequireClassesChecked(ClassesChecked()); !Checked)
    {
        return std::unexpected(std::move(Checked.error()));
    }
    // The zone is everything before the last backslash; a path without one is rejected.
    const size_t LastSeparator = LevelPath.rfind('\\');
    if (LastSeparator == std::string_view::npos)
    {
        return std::unexpected(fmt::format("level path '{}' has no zone", LevelPath));
    }
    FLoadContext Context{Archive, LevelPath, LevelPath.substr(0, LastSeparator), {}, SavedLevelText.has_value()};
    FLevel Level;
    if (auto Terrain = LoadTerrain(Context, Level); !Terrain)
    {
        return std::unexpected(std::move(Terrain.error()));
    }
    auto Root = ReadLevelObjects(Context, SavedLevelText);
    if (!Root)
    {
        return std::unexpected(std::move(Root.error()));
    }
    ReadLevelHeader(*Root, Context.bSaved, Level);
    if (auto Objects = LoadObjects(Context, *Root, Level); !Objects)
    {
        return std::unexpected(std::move(Objects.error()));
    }
    if (auto Paths = LoadPatrolPaths(Context, Level); !Paths)
    {
        return std::unexpected(std::move(Paths.error()));
    }
    if (auto Graphics = LoadTerrainGraphics(Context, *Root, Level); !Graphics)
    {
        return std::unexpected(std::move(Graphics.error()));
    }
    return Level;
}

std::optional<size_t> SpawnPlacedObject(FLevel& Level, std::string_view ClassName, float X, float Y)
{
    // The name is lower-cased like every key. Index keeps the prototype's value, unlike objects of
    // the level text.
    const auto Prototype = Level.Prototypes.find(ToLowerAscii(ClassName));
    if (Prototype == Level.Prototypes.end())
    {
        return std::nullopt;
    }
    FPlacedObject Object = Prototype->second;
    Object.X = X;
    Object.Y = Y;
    Level.PlacedObjects.push_back(std::move(Object));
    // The new element's index: with 40 objects before the call, this returns 40.
    return Level.PlacedObjects.size() - 1;
}
