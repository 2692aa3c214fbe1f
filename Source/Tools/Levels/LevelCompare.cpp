/*
 * Loads one level from the source archive and one from the rebuilt archive, then compares the two
 * loaded levels section by section. Each Same helper compares one element kind field by field for
 * std::ranges::equal. FirstDifference checks the sections in a fixed order and stops at the first
 * mismatch, so a difference early on hides any later ones.
 */
#include "Tools/Levels/LevelCompare.h"

#include "Game/Level/LevelLoader.h"
#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/Gaf/GafCompare.h"

#include <algorithm>
#include <cstring>

namespace
{
bool SameCell(const FTerrainCell& A, const FTerrainCell& B)
{
    // Layers is compared byte for byte over its whole size, not element by element.
    return std::memcmp(A.Layers, B.Layers, sizeof(A.Layers)) == 0;
}

bool SameObject(const FLevelObject& A, const FLevelObject& B)
{
    return A.GafNumber == B.GafNumber && A.Name == B.Name;
}

bool SamePlacedObject(const FPlacedObject& A, const FPlacedObject& B)
{
    return A.ClassName == B.ClassName && A.X == B.X && A.Y == B.Y && CompareBlocks(A.Class, B.Class) &&
           A.HaveItems == B.HaveItems;
}

bool SamePath(const FPatrolPath& A, const FPatrolPath& B)
{
    // Points must match in count and order, and only X and Y of each point are compared.
    return A.Id == B.Id &&
           std::ranges::equal(A.Points, B.Points,
                              [](const FPathPoint& X, const FPathPoint& Y) { return X.X == Y.X && X.Y == Y.Y; });
}

std::string FirstDifference(const FLevel& A, const FLevel& B)
{
    if (A.Name != B.Name || A.Id != B.Id || A.TerrainGraphicsFile != B.TerrainGraphicsFile)
    {
        return "header";
    }
    if (!CompareBitmapLists(A.Blocks, B.Blocks) || A.BlockDepths != B.BlockDepths)
    {
        return "blocks";
    }
    if (A.MapLayers != B.MapLayers || A.MapColumns != B.MapColumns || A.MapRows != B.MapRows ||
        A.MapCells != B.MapCells)
    {
        return "map";
    }
    if (A.GafPaths != B.GafPaths || A.ObjectKinds != B.ObjectKinds ||
        !std::ranges::equal(A.Objects, B.Objects, SameObject))
    {
        return "descriptors";
    }
    if (A.Width != B.Width || A.Height != B.Height || !std::ranges::equal(A.Cells, B.Cells, SameCell))
    {
        return "terrain cells";
    }
    if (!std::ranges::equal(A.PlacedObjects, B.PlacedObjects, SamePlacedObject))
    {
        return "objects";
    }
    if (!std::ranges::equal(A.PatrolPaths, B.PatrolPaths, SamePath))
    {
        return "patrol paths";
    }
    // Empty means every section matched.
    return std::string();
}
} // namespace

// The source is loaded first, so if both levels fail to load, only the source's message is
// returned. A returned message cannot be told from a section name just by being non-empty.
std::string CompareLevel(const FResourceArchive& Source, const FResourceArchive& Rebuilt, std::string_view LevelPath)
{
    const auto A = LoadLevel(Source, LevelPath);
    if (!A)
    {
        return A.error();
    }
    const auto B = LoadLevel(Rebuilt, LevelPath);
    if (!B)
    {
        return B.error();
    }
    return FirstDifference(*A, *B);
}
