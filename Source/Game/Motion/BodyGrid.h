#pragma once

// The runtime objects bucketed by ground-plane area, so that the motion
// step's search for a mover's first contact looks only at the bodies near the
// mover and not at every object of the level. A grid serves one pass over the
// objects: it is built from their positions, and every body that moves during
// the pass is re-bucketed (Update) before the next search.

#include "Core/Vector2.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct FLevel;
struct FObject;

class FBodyGrid
{
public:
    // About one terrain cell: a search for bodies of the usual sizes looks at
    // four to nine cells, whose bodies are mostly within its reach; larger
    // cells hand a crowded search many bodies too far away to touch.
    static constexpr double DefaultCellSize = 64.0;

    // Objects must outlive the grid and keep its size; their radii must not
    // change while the grid is in use. Cells grow beyond the size asked for
    // when the level would need more than 256 along a side.
    FBodyGrid(std::span<FObject> Objects, const FLevel& Level, double CellSize = DefaultCellSize);

    std::span<FObject> Objects() const { return Bodies; }

    // Re-buckets one body of the span after its ground-plane position changed;
    // a body from elsewhere is ignored.
    void Update(const FObject& Body);

    // The span indices, ascending, of every body that may touch a circle of
    // Radius at Centre (a superset of those that do; bodies without a positive
    // radius never appear). None when the whole span is the cheaper answer or
    // the circle is not finite: the caller then looks at every object.
    std::optional<std::span<const uint32_t>> Near(FVector2 Centre, float Radius);

private:
    static constexpr int32_t NoBody = -1;
    // Cell values of bodies that are in no cell.
    static constexpr int32_t Unlisted = -1;
    static constexpr int32_t InEveryQuery = -2;

    int32_t CellOf(const FObject& Body) const;
    int64_t ColumnOf(double X) const;
    int64_t RowOf(double Y) const;
    void Link(uint32_t Index, int32_t Cell);
    void Unlink(uint32_t Index);

    std::span<FObject> Bodies;
    double OriginX = 0.0;
    double OriginY = 0.0;
    double CellSize = 0.0;
    double InverseCellSize = 0.0;
    int64_t Columns = 0;
    int64_t Rows = 0;
    // The largest radius of a body kept in a cell; larger ones are in every query.
    float MaxRadius = 0.0f;
    bool bScanAll = false;
    // First body of each cell (column-major), NoBody for an empty one.
    std::vector<int32_t> Heads;
    // Per body: its neighbours in its cell's list and its cell.
    std::vector<int32_t> NextInCell;
    std::vector<int32_t> PrevInCell;
    std::vector<int32_t> CellOfBody;
    // Bodies with a non-finite position or a large radius, ascending.
    std::vector<uint32_t> Everywhere;
    std::vector<uint32_t> Found;
};
