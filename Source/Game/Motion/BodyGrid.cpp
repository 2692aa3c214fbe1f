#include "Game/Motion/BodyGrid.h"

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double MaxCellsPerSide = 256.0;
// Larger bodies are in every search, so that the reach of a search stays
// short whatever a class's radius.
constexpr float LargeBodyRadius = 128.0f;

bool IsFinite(FVector2 Point)
{
    return std::isfinite(Point.X) && std::isfinite(Point.Y);
}

struct FExtent
{
    double MinX = std::numeric_limits<double>::max();
    double MinY = std::numeric_limits<double>::max();
    double MaxX = std::numeric_limits<double>::lowest();
    double MaxY = std::numeric_limits<double>::lowest();
};

// The ground-plane box around the level's screen rectangle.
FExtent LevelExtent(const FLevel& Level)
{
    FExtent Extent;
    const float Width = static_cast<float>(Level.Width);
    const float Height = static_cast<float>(Level.Height);
    for (const FVector2 Corner :
         {FVector2{0.0f, 0.0f}, FVector2{Width, 0.0f}, FVector2{0.0f, Height}, FVector2{Width, Height}})
    {
        const FVector2 World = ScreenToWorld(Corner);
        Extent.MinX = std::min(Extent.MinX, static_cast<double>(World.X));
        Extent.MinY = std::min(Extent.MinY, static_cast<double>(World.Y));
        Extent.MaxX = std::max(Extent.MaxX, static_cast<double>(World.X));
        Extent.MaxY = std::max(Extent.MaxY, static_cast<double>(World.Y));
    }
    return Extent;
}

// The search's reach along each axis, for this body's own radius: a crowded
// cell hands on only the bodies that may touch.
bool IsInSearchReach(const FObject& Body, FVector2 Centre, float Radius)
{
    const double Reach =
        (std::max(static_cast<double>(Radius), 0.0) + static_cast<double>(Body.Props.Radius) + 2.0) * (1.0 + 0x1p-20) +
        1.0;
    const FVector2 Position = Body.Motion.WorldPosition;
    return !(std::abs(static_cast<double>(Position.X) - Centre.X) > Reach) &&
           !(std::abs(static_cast<double>(Position.Y) - Centre.Y) > Reach);
}

// Monotone in Value, so that every point between two values falls in a cell
// between theirs; points outside the grid belong to its border cells.
int64_t CellIndex(double Value, double Origin, double InverseCellSize, int64_t Count)
{
    const double Cell = (Value - Origin) * InverseCellSize;
    if (!(Cell > 0.0))
    {
        return 0;
    }
    if (Cell >= static_cast<double>(Count - 1))
    {
        return Count - 1;
    }
    // Truncation is the floor here, the value being positive.
    return static_cast<int64_t>(Cell);
}
} // namespace

FBodyGrid::FBodyGrid(std::span<FObject> Objects, const FLevel& Level, double PreferredCellSize) : Bodies(Objects)
{
    if (Objects.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        bScanAll = true;
        return;
    }
    const FExtent Extent = LevelExtent(Level);
    const double Width = Extent.MaxX - Extent.MinX;
    const double Height = Extent.MaxY - Extent.MinY;
    CellSize = std::max({std::isfinite(PreferredCellSize) ? PreferredCellSize : 0.0, 1.0,
                         Width / (MaxCellsPerSide - 1.0), Height / (MaxCellsPerSide - 1.0)});
    InverseCellSize = 1.0 / CellSize;
    OriginX = Extent.MinX;
    OriginY = Extent.MinY;
    Columns = static_cast<int64_t>(Width * InverseCellSize) + 1;
    Rows = static_cast<int64_t>(Height * InverseCellSize) + 1;
    // Every byte of NoBody is 0xFF: the heads are cleared as bytes, which is
    // many times quicker than storing the value cell by cell.
    static_assert(NoBody == -1);
    Heads.resize(static_cast<size_t>(Columns * Rows));
    std::memset(Heads.data(), 0xFF, Heads.size() * sizeof(int32_t));
    NextInCell.assign(Objects.size(), NoBody);
    PrevInCell.assign(Objects.size(), NoBody);
    CellOfBody.assign(Objects.size(), Unlisted);
    for (uint32_t Index = 0; Index < Objects.size(); ++Index)
    {
        const int32_t Cell = CellOf(Objects[Index]);
        if (Cell >= 0)
        {
            MaxRadius = std::max(MaxRadius, Objects[Index].Props.Radius);
        }
        Link(Index, Cell);
    }
}

int64_t FBodyGrid::ColumnOf(double X) const
{
    return CellIndex(X, OriginX, InverseCellSize, Columns);
}

int64_t FBodyGrid::RowOf(double Y) const
{
    return CellIndex(Y, OriginY, InverseCellSize, Rows);
}

int32_t FBodyGrid::CellOf(const FObject& Body) const
{
    const float Radius = Body.Props.Radius;
    // The contact search passes over these bodies whatever their position.
    if (!(Radius > 0.0f))
    {
        return Unlisted;
    }
    const FVector2 Position = Body.Motion.WorldPosition;
    if (!IsFinite(Position) || !(Radius <= LargeBodyRadius))
    {
        return InEveryQuery;
    }
    return static_cast<int32_t>(ColumnOf(Position.X) * Rows + RowOf(Position.Y));
}

void FBodyGrid::Link(uint32_t Index, int32_t Cell)
{
    CellOfBody[Index] = Cell;
    if (Cell == InEveryQuery)
    {
        Everywhere.insert(std::lower_bound(Everywhere.begin(), Everywhere.end(), Index), Index);
        return;
    }
    if (Cell < 0)
    {
        return;
    }
    const int32_t Head = Heads[static_cast<size_t>(Cell)];
    NextInCell[Index] = Head;
    PrevInCell[Index] = NoBody;
    if (Head != NoBody)
    {
        PrevInCell[static_cast<size_t>(Head)] = static_cast<int32_t>(Index);
    }
    Heads[static_cast<size_t>(Cell)] = static_cast<int32_t>(Index);
}

void FBodyGrid::Unlink(uint32_t Index)
{
    const int32_t Cell = CellOfBody[Index];
    CellOfBody[Index] = Unlisted;
    if (Cell == InEveryQuery)
    {
        Everywhere.erase(std::lower_bound(Everywhere.begin(), Everywhere.end(), Index));
        return;
    }
    if (Cell < 0)
    {
        return;
    }
    const int32_t Next = NextInCell[Index];
    const int32_t Prev = PrevInCell[Index];
    if (Prev == NoBody)
    {
        Heads[static_cast<size_t>(Cell)] = Next;
    }
    else
    {
        NextInCell[static_cast<size_t>(Prev)] = Next;
    }
    if (Next != NoBody)
    {
        PrevInCell[static_cast<size_t>(Next)] = Prev;
    }
}

void FBodyGrid::Update(const FObject& Body)
{
    if (bScanAll || Bodies.empty() || &Body < Bodies.data() || &Body >= Bodies.data() + Bodies.size())
    {
        return;
    }
    const auto Index = static_cast<uint32_t>(&Body - Bodies.data());
    const int32_t Cell = CellOf(Body);
    if (Cell == CellOfBody[Index])
    {
        return;
    }
    Unlink(Index);
    Link(Index, Cell);
}

std::optional<std::span<const uint32_t>> FBodyGrid::Near(FVector2 Centre, float Radius)
{
    if (bScanAll || !IsFinite(Centre) || !std::isfinite(Radius))
    {
        return std::nullopt;
    }
    // A body touches when its rounded gap |delta| - 2 is at most the sum of
    // the radii; the reach covers that distance with room for the rounding of
    // the delta and the gap to single precision.
    const double Reach = (std::max(static_cast<double>(Radius), 0.0) + MaxRadius + 2.0) * (1.0 + 0x1p-20) + 1.0;
    const int64_t FirstColumn = ColumnOf(Centre.X - Reach);
    const int64_t LastColumn = ColumnOf(Centre.X + Reach);
    const int64_t FirstRow = RowOf(Centre.Y - Reach);
    const int64_t LastRow = RowOf(Centre.Y + Reach);
    if ((LastColumn - FirstColumn + 1) * (LastRow - FirstRow + 1) > static_cast<int64_t>(Bodies.size()))
    {
        return std::nullopt;
    }
    Found.assign(Everywhere.begin(), Everywhere.end());
    for (int64_t Column = FirstColumn; Column <= LastColumn; ++Column)
    {
        for (int64_t Row = FirstRow; Row <= LastRow; ++Row)
        {
            for (int32_t Body = Heads[static_cast<size_t>(Column * Rows + Row)]; Body != NoBody;
                 Body = NextInCell[static_cast<size_t>(Body)])
            {
                if (IsInSearchReach(Bodies[static_cast<size_t>(Body)], Centre, Radius))
                {
                    Found.push_back(static_cast<uint32_t>(Body));
                }
            }
        }
    }
    if (Found.size() > 1)
    {
        std::sort(Found.begin(), Found.end());
    }
    return std::span<const uint32_t>(Found);
}
