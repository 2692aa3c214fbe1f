/*
 * Verifies the levels of the archive. Each entry named as a level is loaded, then its sprite files
 * are checked, its terrain collision is built and its patrol behaviours are parsed. Work on a
 * level stops at the first failing step, and a level that passes prints one summary line. One
 * sprite cache serves every level, so a sprite file used by many levels is decoded once.
 */
#include "Verify/Levels/VerifyLevels.h"

#include "Verify/Levels/LevelAssetChecks.h"

#include "Game/Level/LevelLoader.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Verify/LevelEntries.h"

#include <algorithm>
#include <cstdio>

namespace
{
void PrintSummary(const FLevel& Level, const FTerrainCollision& Collision, const FPatrolTally& Patrols,
                  const std::string& Path)
{
    const size_t Kinds = Level.ObjectKinds.size();
    // One is taken from each count, with zero kept at zero: the kinds None, Ground, None print as
    // 2 tile types, 1 untyped.
    const ptrdiff_t Untyped = std::count(Level.ObjectKinds.begin(), Level.ObjectKinds.end(), ETerrainKind::None);
    std::printf("%-16s %ux%u, %u layers, %zu blocks, %zu tile types (%td untyped), %zu objects, %zu collision shapes, "
                "%u missing tile refs, %zu patrol paths, %zu patrollers (%zu without a path), \"%s\"\n",
                Path.c_str(), Level.MapColumns, Level.MapRows, Level.MapLayers, Level.Blocks.size(),
                Kinds == 0 ? size_t{0} : Kinds - 1, Untyped == 0 ? ptrdiff_t{0} : Untyped - 1,
                Level.PlacedObjects.size(), Collision.Shapes.size(), static_cast<unsigned>(Level.BadCellCount),
                Level.PatrolPaths.size(), Patrols.Patrollers, Patrols.WithoutPath, Level.Name.c_str());
}

// True when the level loaded and passed every step.
bool VerifyLevel(const FResourceArchive& Archive, const std::string& Path, FGafAnimationCache& Cache)
{
    const std::expected<FLevel, std::string> Level = LoadLevel(Archive, Path);
    if (!Level)
    {
        std::printf("FAIL %s: %s\n", Path.c_str(), Level.error().c_str());
        return false;
    }
    // Both checks run, so that one pass shows every sprite problem of the level.
    const bool bObjectsGood = CheckObjectSprites(Archive, *Level, Path, Cache);
    const bool bAnimatedMapGood = CheckAnimatedMapGafs(Archive, *Level, Path);
    if (!bObjectsGood || !bAnimatedMapGood)
    {
        return false;
    }
    const std::expected<FTerrainCollision, std::string> Collision = BuildTerrainCollision(*Level);
    if (!Collision)
    {
        std::printf("FAIL %s: %s\n", Path.c_str(), Collision.error().c_str());
        return false;
    }
    const std::optional<FPatrolTally> Patrols = CheckPatrolBehaviours(*Level, Path);
    if (!Patrols)
    {
        return false;
    }
    PrintSummary(*Level, *Collision, *Patrols, Path);
    return true;
}
} // namespace

int VerifyLevelsCommand(const FResourceArchive& Archive)
{
    FGafAnimationCache Cache;
    int Loaded = 0;
    int Failed = 0;
    for (const std::string& Name : Archive.ListNames())
    {
        if (!IsLevelEntry(Name))
        {
            continue;
        }
        // The ternary picks which counter is incremented; the flush puts each level's lines out
        // before the next level loads.
        ++(VerifyLevel(Archive, LevelPathOf(Name), Cache) ? Loaded : Failed);
        std::fflush(stdout);
    }
    std::printf("Levels: %d loaded, %d failed\n", Loaded, Failed);
    std::fflush(stdout);
    // An archive with no level entries also gives 1.
    return Failed == 0 && Loaded > 0 ? 0 : 1;
}
