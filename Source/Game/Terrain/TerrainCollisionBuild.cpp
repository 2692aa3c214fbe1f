/*
 * Turns a level's grid of tile kinds into collision shapes in the world plane. MarkCells first
 * writes per-cell marker bits naming which half of each cell a tile's diamond covers, plus a water
 * bit. CollectEdges turns each cell whose low marker byte names exactly one half, or that borders
 * an obstacle, into one axis-aligned segment. MergeEdges folds pairs of neighbouring dry segments
 * into squares, and CollectShapes copies the survivors out with their bounds in two sorted sweep
 * lists, from which the bucket grid is built. Each stage reads what the previous one wrote, so the
 * order in BuildTerrainCollision is required.
 */
#include "Game/Level/Level.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Game/Terrain/TerrainShapeGrid.h"

#include <limits>

namespace
{

constexpr float S = TerrainHalfCell;
constexpr float S2 = TerrainCell;

// A segment while the shapes are formed: the cell whose marker named it, and
// whether a neighbouring segment has been folded into a square with it.
struct FTerrainEdge
{
    FTerrainShape Shape;
    int32_t Marker = 0;
    uint64_t Column = 0;
    uint64_t Row = 0;
    // Set on a partner whose segment another edge's square now covers; a merged edge is never
    // paired again and is left out of the shapes.
    uint8_t Merged = 0;
};

struct FTerrainBuildState
{
    uint64_t Columns = 0;
    uint64_t Rows = 0;
    // Edge index per cell, column-major; -1 for none.
    std::vector<int64_t> EdgeAt;
    // Edges are stored in the order CollectEdges finds them, with at most one per cell; EdgeAt
    // maps a cell to its position here.
    std::vector<FTerrainEdge> Edges;
};

// A read-only view of the level's cell layers that holds a reference, so the level must outlive
// it.
class FTerrainGrid
{
public:
    FTerrainGrid(const FLevel& InLevel, uint64_t InColumns, uint64_t InRows)
        : Level(InLevel), Columns(InColumns), Rows(InRows)
    {
    }

    bool Contains(int64_t Column, int64_t Row) const
    {
        return Column >= 0 && Row >= 0 && static_cast<uint64_t>(Column) < Columns && static_cast<uint64_t>(Row) < Rows;
    }

    uint64_t CellIndex(int64_t Column, int64_t Row) const
    {
        // Column-major: column 2, row 3 of a 10-row grid is cell 23.
        return static_cast<uint64_t>(Column) * Rows + static_cast<uint64_t>(Row);
    }

    // Cells outside the grid, layer number 0 and numbers beyond the ObjectKinds table all read as
    // kind 0, so neighbour lookups at the border need no checks of their own.
    uint8_t Kind(int64_t Column, int64_t Row, int Layer) const
    {
        if (!Contains(Column, Row))
        {
            return 0;
        }
        // The layer value is truncated to 16 bits before it indexes ObjectKinds.
        const uint16_t Number = static_cast<uint16_t>(Level.Cells[CellIndex(Column, Row)].Layers[Layer]);
        if (Number == 0 || Number >= Level.ObjectKinds.size())
        {
            return 0;
        }
        return static_cast<uint8_t>(Level.ObjectKinds[Number]);
    }

    uint8_t Ground(int64_t Column, int64_t Row) const { return Kind(Column, Row, TerrainLayerGround); }
    uint8_t Wall(int64_t Column, int64_t Row) const { return Kind(Column, Row, TerrainLayerWall); }

private:
    const FLevel& Level;
    uint64_t Columns;
    uint64_t Rows;
};

constexpr uint8_t KindCorner = static_cast<uint8_t>(ETerrainKind::Corner);
constexpr uint8_t KindGroundRightWall = static_cast<uint8_t>(ETerrainKind::GroundRightWall);
constexpr uint8_t KindHalfGround = static_cast<uint8_t>(ETerrainKind::HalfGround);
constexpr uint8_t KindHalfRoof = static_cast<uint8_t>(ETerrainKind::HalfRoof);
constexpr uint8_t KindHorizontalWall = static_cast<uint8_t>(ETerrainKind::HorizontalWall);
constexpr uint8_t KindLeftWall = static_cast<uint8_t>(ETerrainKind::LeftWall);
constexpr uint8_t KindObstacle = static_cast<uint8_t>(ETerrainKind::Obstacle);
constexpr uint8_t KindWater = static_cast<uint8_t>(ETerrainKind::Water);

void MarkCell(const FTerrainGrid& Grid, std::vector<int32_t>& Markers, int64_t Column, int64_t Row, int32_t Value,
              bool bSet)
{
    if (!Grid.Contains(Column, Row))
    {
        return;
    }
    int32_t& Marker = Markers[Grid.CellIndex(Column, Row)];
    // Values are ORed in rather than stored, so two halves in one cell combine; clearing removes
    // only that value's bits.
    Marker = bSet ? (Marker | Value) : (Marker & ~Value);
}

// What a tile of one kind in cell (c, r) does to the four cells its diamond covers.
void MarkTile(const FTerrainGrid& Grid, std::vector<int32_t>& Markers, int64_t C, int64_t R, uint8_t Kind)
{
    // Relies on the kinds from Corner through GroundRightWall being numbered contiguously, since
    // all of them count as full tiles.
    const bool bFull = Kind >= KindCorner && Kind <= KindGroundRightWall;
    const bool bLowerHalf = Kind == KindHalfGround || Kind == KindHorizontalWall;
    if (bFull || bLowerHalf || Kind == KindHalfRoof)
    {
        // A half-roof clears the upper halves that an earlier layer or tile set, while the other
        // kinds set them.
        const bool bSet = Kind != KindHalfRoof;
        if (bFull)
        {
            // A tile at (C, R) covers rows R+1 and R+2 of columns C and C+1; only full tiles claim
            // the lower pair in row R+1.
            MarkCell(Grid, Markers, C, R + 1, TerrainMarkerLowerRight, true);
            MarkCell(Grid, Markers, C + 1, R + 1, TerrainMarkerLowerLeft, true);
        }
        MarkCell(Grid, Markers, C, R + 2, TerrainMarkerUpperRight, bSet);
        MarkCell(Grid, Markers, C + 1, R + 2, TerrainMarkerUpperLeft, bSet);
    }
    else if (Kind == KindObstacle || Kind == KindWater)
    {
        const bool bWater = Kind == KindWater;
        // Obstacles clear all four halves, while water sets only the water bit and leaves the half
        // bits as they were.
        MarkCell(Grid, Markers, C, R + 1, bWater ? TerrainMarkerWater : TerrainMarkerLowerRight, bWater);
        MarkCell(Grid, Markers, C + 1, R + 1, bWater ? TerrainMarkerWater : TerrainMarkerLowerLeft, bWater);
        MarkCell(Grid, Markers, C, R + 2, bWater ? TerrainMarkerWater : TerrainMarkerUpperRight, bWater);
        MarkCell(Grid, Markers, C + 1, R + 2, bWater ? TerrainMarkerWater : TerrainMarkerUpperLeft, bWater);
    }
}

std::vector<int32_t> MarkCells(const FTerrainGrid& Grid, uint64_t Columns, uint64_t Rows)
{
    std::vector<int32_t> Markers(Columns * Rows, 0);
    // Layers are applied in this fixed order, and a tile can overwrite halves that an earlier
    // layer or earlier cell set, so reordering the loops or the layers changes the markers.
    static constexpr int LayerOrder[4] = {TerrainLayerGround, TerrainLayerWall, TerrainLayerRoof, TerrainLayerBridge};
    for (uint64_t C = 0; C < Columns; ++C)
    {
        for (uint64_t R = 0; R < Rows; ++R)
        {
            for (const int Layer : LayerOrder)
            {
                const int64_t Column = static_cast<int64_t>(C);
                const int64_t Row = static_cast<int64_t>(R);
                MarkTile(Grid, Markers, Column, Row, Grid.Kind(Column, Row, Layer));
            }
        }
    }
    return Markers;
}

FTerrainShape Segment(FVector2 From, FVector2 To)
{
    FTerrainShape Shape;
    Shape.Points[0] = From;
    Shape.Points[1] = To;
    Shape.PointCount = 2;
    return Shape;
}

FTerrainShape RisingSegment(float F, float G)
{
    return Segment({F + S, G - S}, {F + S, G + S});
}

FTerrainShape FallingSegment(float F, float G)
{
    return Segment({F, G}, {F + S2, G});
}

struct FEdgeChoice
{
    int32_t Value = 0;
    FTerrainShape Shape;
};

// Cells without a half of their own still bound an obstacle standing next to them.
std::optional<FEdgeChoice> ChooseObstacleEdge(const FTerrainGrid& Grid, int64_t C, int64_t R, float F, float G)
{
    // The checks run in this order and only the first match yields an edge. Each edge carries the
    // marker value it stands for, so FarSideGround and FindPartner treat it like a real half.
    if (Grid.Wall(C, R - 1) == KindObstacle)
    {
        return FEdgeChoice{TerrainMarkerUpperLeft, RisingSegment(F, G)};
    }
    if (C >= 1 && Grid.Ground(C, R) == KindWater && Grid.Wall(C, R) == KindLeftWall)
    {
        // This vertical segment lies one half-cell further right than RisingSegment's and runs
        // from G-2S up to G.
        const float X = (F + S) + S;
        return FEdgeChoice{TerrainMarkerUpperLeft, Segment({X, (G - S) - S}, {X, G})};
    }
    if (R >= 2 && Grid.Wall(C, R - 2) == KindObstacle)
    {
        return FEdgeChoice{TerrainMarkerLowerLeft, FallingSegment(F, G)};
    }
    if (C >= 1 && Grid.Wall(C - 1, R - 1) == KindObstacle)
    {
        return FEdgeChoice{TerrainMarkerUpperRight, FallingSegment(F, G)};
    }
    if (C >= 1 && R >= 2 && Grid.Wall(C - 1, R - 2) == KindObstacle)
    {
        return FEdgeChoice{TerrainMarkerLowerRight, RisingSegment(F, G)};
    }
    return std::nullopt;
}

std::optional<FEdgeChoice> ChooseEdge(const FTerrainGrid& Grid, int32_t Marker, int64_t C, int64_t R)
{
    // Rotates grid coordinates into the world plane; for example, C=1 and R=2 give F=3S and G=S.
    const float F = static_cast<float>(static_cast<uint64_t>(R + C)) * S;
    const float G = (static_cast<float>(R) - static_cast<float>(C)) * S;
    // Only the low byte names a half, so the water bit is masked off. No marker value's bits
    // include another's, so a cell with two halves ORed together matches none of the four and gets
    // no edge.
    const int32_t Half = Marker & 0xFF;
    if (Half == TerrainMarkerLowerRight || Half == TerrainMarkerUpperLeft)
    {
        return FEdgeChoice{Half, RisingSegment(F, G)};
    }
    if (Half == TerrainMarkerLowerLeft || Half == TerrainMarkerUpperRight)
    {
        return FEdgeChoice{Half, FallingSegment(F, G)};
    }
    if (Half == 0 && R >= 1)
    {
        return ChooseObstacleEdge(Grid, C, R, F, G);
    }
    return std::nullopt;
}

// The ground kind on the far side of an edge decides whether it borders water.
uint8_t FarSideGround(const FTerrainGrid& Grid, int32_t Value, int64_t C, int64_t R)
{
    // Each marker value points to the neighbouring cell across its edge; for example, LowerRight
    // looks one column left and two rows up. An edge whose far cell has water ground is flagged,
    // which keeps it out of squares.
    switch (Value)
    {
    case TerrainMarkerLowerRight:
        return Grid.Ground(C - 1, R - 2);
    case TerrainMarkerLowerLeft:
        return Grid.Ground(C, R - 2);
    case TerrainMarkerUpperRight:
        return Grid.Ground(C - 1, R - 1);
    default:
        return Grid.Ground(C, R - 1);
    }
}

void CollectEdges(const FTerrainGrid& Grid, const std::vector<int32_t>& Markers, FTerrainBuildState& State)
{
    State.EdgeAt.assign(State.Columns * State.Rows, -1);
    // Cells are scanned row by row, so Edges is ordered by row then column, while EdgeAt is
    // indexed column-major like the markers.
    for (uint64_t Row = 0; Row < State.Rows; ++Row)
    {
        for (uint64_t Column = 0; Column < State.Columns; ++Column)
        {
            const int64_t C = static_cast<int64_t>(Column);
            const int64_t R = static_cast<int64_t>(Row);
            const uint64_t Cell = Grid.CellIndex(C, R);
            auto Choice = ChooseEdge(Grid, Markers[Cell], C, R);
            if (!Choice)
            {
                continue;
            }
            FTerrainEdge Edge;
            Edge.Shape = Choice->Shape;
            // Water is decided by the chosen value rather than the raw marker, which matters for
            // edges bounding an obstacle.
            Edge.Shape.Water = FarSideGround(Grid, Choice->Value, C, R) == KindWater ? 1 : 0;
            Edge.Marker = Choice->Value;
            Edge.Column = Column;
            Edge.Row = Row;
            State.EdgeAt[Cell] = static_cast<int64_t>(State.Edges.size());
            State.Edges.push_back(Edge);
        }
    }
}

int64_t FindCellShape(const FTerrainBuildState& State, int64_t Column, int64_t Row, int32_t Value)
{
    // Returns a cell's edge only when the cell lies in the grid and its edge is still unmerged,
    // dry and carries exactly the expected value; otherwise it returns -1.
    if (Column < 0 || Row < 0 || static_cast<uint64_t>(Column) >= State.Columns ||
        static_cast<uint64_t>(Row) >= State.Rows)
    {
        return -1;
    }
    const int64_t Found = State.EdgeAt[static_cast<uint64_t>(Column) * State.Rows + static_cast<uint64_t>(Row)];
    if (Found < 0)
    {
        return -1;
    }
    const FTerrainEdge& Edge = State.Edges[static_cast<uint64_t>(Found)];
    if (Edge.Merged != 0 || Edge.Shape.Water != 0 || Edge.Marker != Value)
    {
        return -1;
    }
    return Found;
}

int64_t FindPartner(const FTerrainBuildState& State, const FTerrainEdge& Edge)
{
    const int64_t C = static_cast<int64_t>(Edge.Column);
    const int64_t R = static_cast<int64_t>(Edge.Row);
    // Each half pairs with one neighbouring half; UpperLeft tries the cell below first and falls
    // back to the cell on its right.
    switch (Edge.Marker)
    {
    case TerrainMarkerLowerRight:
        return FindCellShape(State, C, R - 1, TerrainMarkerUpperRight);
    case TerrainMarkerLowerLeft:
        return FindCellShape(State, C + 1, R, TerrainMarkerLowerRight);
    case TerrainMarkerUpperRight:
        return FindCellShape(State, C, R + 1, TerrainMarkerLowerRight);
    default:
    {
        const int64_t Below = FindCellShape(State, C, R + 1, TerrainMarkerLowerLeft);
        return Below >= 0 ? Below : FindCellShape(State, C + 1, R, TerrainMarkerUpperRight);
    }
    }
}

// The square of the tile whose diamond the edge bounds.
void MakeSquare(FTerrainEdge& Edge)
{
    const float X0 = Edge.Shape.Points[0].X;
    const float Y0 = Edge.Shape.Points[0].Y;
    const float X1 = Edge.Shape.Points[1].X;
    const float Y1 = Edge.Shape.Points[1].Y;
    auto& P = Edge.Shape.Points;
    // Extends the segment by S2 to one side into a square whose corners run around its outline, so
    // consecutive points form its edges. A LowerRight vertical edge grows toward smaller x, and a
    // LowerLeft horizontal edge toward smaller y.
    switch (Edge.Marker)
    {
    case TerrainMarkerLowerRight:
        P = {{{X0 - S2, Y0}, {X1, Y0}, {X1, Y1}, {X0 - S2, Y1}}};
        break;
    case TerrainMarkerLowerLeft:
        P = {{{X0, Y0 - S2}, {X1, Y0 - S2}, {X1, Y1}, {X0, Y0}}};
        break;
    case TerrainMarkerUpperRight:
        P = {{{X0, Y0}, {X1, Y1}, {X1, Y1 + S2}, {X0, Y1 + S2}}};
        break;
    default:
        P = {{{X0, Y0}, {X1 + S2, Y0}, {X1 + S2, Y1}, {X1, Y1}}};
        break;
    }
    Edge.Shape.PointCount = 4;
}

void MergeEdges(FTerrainBuildState& State)
{
    // Walks the edges from last to first. An edge that finds a partner becomes the square and the
    // partner is flagged as merged, so each pair yields one shape.
    for (uint64_t I = State.Edges.size(); I-- > 0;)
    {
        FTerrainEdge& Edge = State.Edges[I];
        // Water edges never merge, and an edge that is already a square is not extended again.
        if (Edge.Merged != 0 || Edge.Shape.Water != 0 || Edge.Shape.PointCount != 2)
        {
            continue;
        }
        const int64_t Partner = FindPartner(State, Edge);
        if (Partner < 0)
        {
            continue;
        }
        MakeSquare(Edge);
        State.Edges[static_cast<uint64_t>(Partner)].Merged = 1;
    }
}

void CollectShapes(const FTerrainBuildState& State, FTerrainCollision& Collision)
{
    // At most one shape and two entries per axis for every edge.
    Collision.Shapes.reserve(State.Edges.size());
    Collision.SweepLists[0].reserve(2 * State.Edges.size());
    Collision.SweepLists[1].reserve(2 * State.Edges.size());
    // Uses the same reverse order as MergeEdges; a shape's index is its position in Shapes, and
    // the sweep entries carry that index.
    for (uint64_t I = State.Edges.size(); I-- > 0;)
    {
        const FTerrainEdge& Edge = State.Edges[I];
        if (Edge.Merged != 0)
        {
            continue;
        }
        const uint64_t Index = Collision.Shapes.size();
        Collision.Shapes.push_back(Edge.Shape);
        const FTerrainBounds Bounds = ShapeBounds(Edge.Shape);
        // Each shape gives its upper bound with flag 1 and its lower bound with flag 0 on both
        // axes; the lists are sorted only once every shape is in.
        Collision.SweepLists[0].push_back({Bounds.MaxX, Index, 1});
        Collision.SweepLists[0].push_back({Bounds.MinX, Index, 0});
        Collision.SweepLists[1].push_back({Bounds.MaxY, Index, 1});
        Collision.SweepLists[1].push_back({Bounds.MinY, Index, 0});
    }
    SortSweepList(Collision.SweepLists[0]);
    SortSweepList(Collision.SweepLists[1]);
}

} // namespace

std::expected<FTerrainCollision, std::string> BuildTerrainCollision(const FLevel& Level)
{
    const uint64_t Columns = Level.MapColumns;
    const uint64_t Rows = Level.MapRows;
    // Rows is checked against max/Columns before Columns*Rows is formed, so the size comparison
    // cannot wrap. An empty grid or a cell count that disagrees is rejected.
    if (Columns == 0 || Rows == 0 || Rows > std::numeric_limits<uint64_t>::max() / Columns ||
        Level.Cells.size() != Columns * Rows)
    {
        return std::unexpected(std::string("Invalid terrain collision grid"));
    }

    const FTerrainGrid Grid(Level, Columns, Rows);
    FTerrainCollision Collision;
    Collision.Markers = MarkCells(Grid, Columns, Rows);
    Collision.Columns = Columns;
    Collision.Rows = Rows;

    FTerrainBuildState State;
    State.Columns = Columns;
    State.Rows = Rows;
    CollectEdges(Grid, Collision.Markers, State);
    MergeEdges(State);
    CollectShapes(State, Collision);
    // The bucket grid records each shape's positions in the sorted lists, so it must be built
    // after CollectShapes has sorted them.
    Collision.Grid = BuildTerrainShapeGrid(Collision.Shapes, Collision.SweepLists);
    return Collision;
}
