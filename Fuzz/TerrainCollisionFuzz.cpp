// Arbitrary grids of terrain kinds into the collision build, arbitrary circles
// (NaN, infinite and huge values included) into the contact query, and route
// searches over arbitrary obstacle boxes. The bucketed contact query must
// agree with the sweep-list walk, and the cached route index with the index
// sorted for every call.
#include "FuzzByteReader.h"
#include "Game/Level/Level.h"
#include "Game/Terrain/RouteSearch.h"
#include "Game/Terrain/TerrainCollision.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Columns and rows are each 1 to 12, so the grid holds 1 to 144 cells; the product is taken in 64
// bits before the resize.
FLevel ReadGrid(FFuzzByteReader& Reader)
{
    FLevel Level;
    Level.MapColumns = 1 + Reader.Byte() % 12;
    Level.MapRows = 1 + Reader.Byte() % 12;
    Level.Cells.resize(static_cast<uint64_t>(Level.MapColumns) * Level.MapRows);
    // One object kind per enumerator from 0 through Water, in order, so entry k of ObjectKinds
    // holds kind k.
    for (uint8_t Kind = 0; Kind <= static_cast<uint8_t>(ETerrainKind::Water); ++Kind)
    {
        Level.ObjectKinds.push_back(static_cast<ETerrainKind>(Kind));
    }
    for (FTerrainCell& Cell : Level.Cells)
    {
        for (int16_t& Layer : Cell.Layers)
        {
            // Each layer gets a value from 0 to 19; going through int8_t leaves that range
            // unchanged.
            Layer = static_cast<int16_t>(static_cast<int8_t>(Reader.Byte() % 20));
        }
    }
    return Level;
}

// NaN never equals itself, so two NaN coordinates count as the same here; +0 and -0 also compare
// equal.
bool SameFloat(float A, float B)
{
    return A == B || (std::isnan(A) && std::isnan(B));
}

// Two empty results match; otherwise shape index, both point coordinates and the water flag must
// all agree.
bool SameContact(const std::optional<FTerrainContact>& A, const std::optional<FTerrainContact>& B)
{
    if (A.has_value() != B.has_value())
    {
        return false;
    }
    return !A || (A->ShapeIndex == B->ShapeIndex && SameFloat(A->Point.X, B->Point.X) &&
                  SameFloat(A->Point.Y, B->Point.Y) && A->Water == B->Water);
}

// Up to 31 queries, each reading six floats and one byte. A disagreement between the bucketed
// query and the sweep walk, or a contact naming a shape past the shape list, aborts so the fuzzer
// keeps the input.
void QueryContacts(FFuzzByteReader& Reader, const FTerrainCollision& Collision)
{
    const int Count = Reader.Byte() % 32;
    for (int I = 0; I < Count; ++I)
    {
        const FCircle Previous{Reader.Float(), Reader.Float(), Reader.Float()};
        const FCircle Current{Reader.Float(), Reader.Float(), Reader.Float()};
        // Only the low bit is kept, so the flag is 0 or 1.
        const uint8_t SkipWater = Reader.Byte() & 1;
        const auto Fast = FindTerrainContact(Collision, Previous, Current, SkipWater);
        if (!SameContact(Fast, FindTerrainContactBySweep(Collision, Previous, Current, SkipWater)))
        {
            std::abort();
        }
        if (Fast && Fast->ShapeIndex >= Collision.Shapes.size())
        {
            std::abort();
        }
    }
}

// Candidates are compared one by one by segment index and points; Visited is compared by size
// only.
bool SameSearch(const FRouteSearch& A, const FRouteSearch& B)
{
    if (A.Candidates.size() != B.Candidates.size() || A.Visited.size() != B.Visited.size())
    {
        return false;
    }
    for (uint64_t I = 0; I < A.Candidates.size(); ++I)
    {
        if (A.Candidates[I].SegmentIndex != B.Candidates[I].SegmentIndex ||
            A.Candidates[I].Points != B.Candidates[I].Points)
        {
            return false;
        }
    }
    return true;
}

// Reads 0 to 47 boxes, each with flag bits 0, 1 and 2 taken as Disabled, Water and Actor.
void SearchRoutes(FFuzzByteReader& Reader)
{
    std::vector<FObstacleBox> Boxes(Reader.Byte() % 48);
    for (FObstacleBox& Box : Boxes)
    {
        Box.MinX = Reader.Float();
        Box.MinY = Reader.Float();
        Box.MaxX = Reader.Float();
        Box.MaxY = Reader.Float();
        const uint8_t Flags = Reader.Byte();
        Box.Disabled = Flags & 1;
        Box.Water = (Flags >> 1) & 1;
        Box.Actor = (Flags >> 2) & 1;
    }
    const FVector2 Start{Reader.Float(), Reader.Float()};
    const FVector2 Goal{Reader.Float(), Reader.Float()};
    const float Radius = Reader.Float();
    const float MaxDistance = Reader.Float();
    const uint8_t WaterPassable = Reader.Byte() & 1;

    // The cache is rebuilt once from the boxes, and every cached call below reads it instead of
    // the box list.
    FRouteObstacleCache Cache;
    Cache.Rebuild(Boxes);
    FRouteSearch Literal;
    FRouteSearch Cached;
    // Both searches must start the same way before any pass is compared.
    if (Literal.Begin(Start, Goal) != Cached.Begin(Start, Goal))
    {
        std::abort();
    }
    // A negative status runs another pass, up to 24; the first status of zero or more ends the
    // loop after its best routes are compared.
    for (int Pass = 0; Pass < 24; ++Pass)
    {
        const int32_t Status = Literal.FindRoute(Boxes, Radius, MaxDistance, WaterPassable);
        if (Cached.FindRouteCached(Cache, Radius, MaxDistance, WaterPassable) != Status || !SameSearch(Literal, Cached))
        {
            std::abort();
        }
        const auto Best = Literal.PickBestRoute(Boxes, Radius);
        const auto BestCached = Cached.PickBestRouteCached(Cache, Radius);
        // Both best routes must be present or both absent, and present ones must have the same
        // points.
        if (Best.has_value() != BestCached.has_value() || (Best && Best->Points != BestCached->Points))
        {
            std::abort();
        }
        if (Status >= 0)
        {
            break;
        }
    }
}

} // namespace

// The grid, the contact queries and the route search read one byte stream in that order, so
// earlier reads decide which bytes each later stage sees. Every grid ReadGrid can make must build,
// so a failed build aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FFuzzByteReader Reader(Data, Size);
    const FLevel Level = ReadGrid(Reader);
    auto Collision = BuildTerrainCollision(Level);
    if (!Collision)
    {
        std::abort();
    }
    QueryContacts(Reader, *Collision);
    SearchRoutes(Reader);
    return 0;
}
