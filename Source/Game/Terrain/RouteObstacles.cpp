/*
 * Answers the route search's obstacle questions using two sweep lists, one per axis. Each list
 * holds a start entry and an end entry for every box, at its min and max coordinate, sorted by
 * SortSweepList. FObstacleIndex builds the lists once for a box span it does not copy.
 * FRouteObstacleCache keeps them between calls and re-sorts them in place when only some boxes
 * have moved. Both hand out an FObstacleQuery that refers to their lists and boxes, so a query is
 * usable only while its source lives and is unchanged.
 */
#include "Game/Terrain/RouteSearch.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{

float Along(FVector2 Point, int Axis)
{
    return Axis == 0 ? Point.X : Point.Y;
}

void SetAlong(FVector2& Point, int Axis, float Value)
{
    (Axis == 0 ? Point.X : Point.Y) = Value;
}

bool IsFinite(const FObstacleBox& Box)
{
    return std::isfinite(Box.MinX) && std::isfinite(Box.MinY) && std::isfinite(Box.MaxX) && std::isfinite(Box.MaxY);
}

bool IsValid(const FObstacleBox& Box)
{
    return IsFinite(Box) && Box.MinX <= Box.MaxX && Box.MinY <= Box.MaxY;
}

// Clears and refills both lists. Each box contributes two entries per axis, so for N boxes each
// list holds 2N entries.
void FillSweepLists(std::span<const FObstacleBox> Boxes, std::array<std::vector<FSweepEntry>, 2>& SweepLists)
{
    for (auto& List : SweepLists)
    {
        List.clear();
        List.reserve(2 * Boxes.size());
    }
    for (uint64_t Index = 0; Index < Boxes.size(); ++Index)
    {
        const FObstacleBox& Box = Boxes[Index];
        SweepLists[0].push_back({Box.MaxX, Index, 1});
        SweepLists[0].push_back({Box.MinX, Index, 0});
        SweepLists[1].push_back({Box.MaxY, Index, 1});
        SweepLists[1].push_back({Box.MinY, Index, 0});
    }
    SortSweepList(SweepLists[0]);
    SortSweepList(SweepLists[1]);
}

// The segment's line as the hit test walks it: the point at coordinate U on
// the scanned axis, with the slope and intercept rounded to single precision
// as they are stored, and the segment's bounding box.
struct FSegmentLine
{
    int AxisU = 0;
    bool bFlat = false;
    float FlatV = 0.0f;
    float Slope = 0.0f;
    float Intercept = 0.0f;
    FVector2 Min;
    FVector2 Max;

    // V is the coordinate that is not scanned. The slope is computed in double but stored as
    // float, and the intercept is taken through End using that stored slope, so PointAt reproduces
    // End's V as closely as a float allows. A constant-V segment uses FlatV instead. The only
    // caller picks AxisU so that the segment's U coordinates differ, which keeps the division
    // finite.
    FSegmentLine(FVector2 Start, FVector2 End, int InAxisU) : AxisU(InAxisU)
    {
        const int AxisV = 1 - AxisU;
        bFlat = Along(Start, AxisV) == Along(End, AxisV);
        FlatV = Along(End, AxisV);
        if (!bFlat)
        {
            Slope = static_cast<float>((static_cast<double>(Along(End, AxisV)) - Along(Start, AxisV)) /
                                       (static_cast<double>(Along(End, AxisU)) - Along(Start, AxisU)));
            Intercept = static_cast<float>(static_cast<double>(Along(End, AxisV)) -
                                           static_cast<double>(Slope) * Along(End, AxisU));
        }
        Min = {std::min(Start.X, End.X), std::min(Start.Y, End.Y)};
        Max = {std::max(Start.X, End.X), std::max(Start.Y, End.Y)};
    }

    FVector2 PointAt(float U) const
    {
        FVector2 Point;
        SetAlong(Point, AxisU, U);
        SetAlong(Point, 1 - AxisU, bFlat ? FlatV : static_cast<float>(static_cast<double>(Slope) * U + Intercept));
        return Point;
    }

    // Inclusive box of the two endpoints. It rejects points that the extended line reaches beyond
    // the segment.
    bool Contains(FVector2 Point) const
    {
        return Min.X <= Point.X && Point.X <= Max.X && Min.Y <= Point.Y && Point.Y <= Max.Y;
    }
};

double SquaredDistance(FVector2 A, FVector2 B)
{
    const double DX = static_cast<double>(A.X) - B.X;
    const double DY = static_cast<double>(A.Y) - B.Y;
    return DX * DX + DY * DY;
}

std::array<float, 4> CoordinatesOf(const FObstacleBox& Box)
{
    return {Box.MinX, Box.MinY, Box.MaxX, Box.MaxY};
}

// Coordinates are stored MinX, MinY, MaxX, MaxY, so an end entry on the Y list reads index 2 + 1 =
// 3, which is MaxY.
float EntryCoordinate(const std::array<float, 4>& Coordinates, bool bAlongY, uint8_t IsEnd)
{
    return Coordinates[(IsEnd ? 2 : 0) + (bAlongY ? 1 : 0)];
}

// Compares bit patterns, so 0.0 and -0.0 differ and count as a move.
bool SameBits(const std::array<float, 4>& A, const std::array<float, 4>& B)
{
    for (int I = 0; I < 4; ++I)
    {
        if (std::bit_cast<uint32_t>(A[I]) != std::bit_cast<uint32_t>(B[I]))
        {
            return false;
        }
    }
    return true;
}

// Brings the recorded coordinates up to date; the number of boxes that moved.
uint64_t RecordMovedBoxes(std::span<const FObstacleBox> Boxes, std::vector<std::array<float, 4>>& Recorded)
{
    // Recorded must already hold one entry per box; Rebuild calls this only when the sizes match.
    uint64_t Moved = 0;
    for (uint64_t Index = 0; Index < Boxes.size(); ++Index)
    {
        const std::array<float, 4> Now = CoordinatesOf(Boxes[Index]);
        if (!SameBits(Now, Recorded[Index]))
        {
            Recorded[Index] = Now;
            ++Moved;
        }
    }
    return Moved;
}

// A list that was sorted before a few boxes moved is nearly sorted still.
void ResortSweepList(std::vector<FSweepEntry>& List, uint64_t Moved)
{
    // Above 32 moved boxes a full sort is used. Otherwise insertion sort moves each displaced
    // entry only as far as it must go, which is cheap on a nearly sorted list.
    if (Moved > 32)
    {
        SortSweepList(List);
        return;
    }
    for (uint64_t I = 1; I < List.size(); ++I)
    {
        const FSweepEntry Entry = List[I];
        uint64_t J = I;
        for (; J > 0 && SweepEntryBefore(Entry, List[J - 1]); --J)
        {
            List[J] = List[J - 1];
        }
        List[J] = Entry;
    }
}

} // namespace

// Inclusive on all sides, so a box merely touching the rectangle overlaps it. With Lo equal to Hi
// it tests whether a point lies in or on the box.
bool FObstacleBox::Overlaps(FVector2 Lo, FVector2 Hi) const
{
    return Hi.X >= MinX && MaxX >= Lo.X && Hi.Y >= MinY && MaxY >= Lo.Y;
}

bool PointsEqual(FVector2 A, FVector2 B)
{
    return A.X == B.X && A.Y == B.Y;
}

bool ValidateObstacles(std::span<const FObstacleBox> Boxes, float Radius)
{
    // Refuses a non-finite or negative radius, and any box that is not finite or has a min above
    // its max. An empty box list passes.
    if (!std::isfinite(Radius) || !(Radius >= 0.0f))
    {
        return false;
    }
    for (const FObstacleBox& Box : Boxes)
    {
        if (!IsValid(Box))
        {
            return false;
        }
    }
    return true;
}

// The side bits place Point relative to the box itself, and a point on an edge is on neither side.
// The outside bits compare it with the separate Lo-Hi outline, which the route search passes as
// the widened box.
uint32_t ClassifyPoint(FVector2 Point, const FObstacleBox& Box, FVector2 Lo, FVector2 Hi)
{
    uint32_t Sides = 0;
    if (Point.X < Box.MinX)
    {
        Sides |= RouteSideLeft;
    }
    else if (Point.X > Box.MaxX)
    {
        Sides |= RouteSideRight;
    }
    if (Point.Y < Box.MinY)
    {
        Sides |= RouteSideBelow;
    }
    else if (Point.Y > Box.MaxY)
    {
        Sides |= RouteSideAbove;
    }
    if (Point.X < Lo.X || Point.X > Hi.X)
    {
        Sides |= RouteSideOutsideX;
    }
    if (Point.Y < Lo.Y || Point.Y > Hi.Y)
    {
        Sides |= RouteSideOutsideY;
    }
    return Sides;
}

// Corner bits are 1 for min X min Y, 2 for max X min Y, 4 for min X max Y and 8 for max X max Y,
// one bit for each pair of set side bits. Left and Above give 4; Left, Below and Above give 1 and
// 4. Outside bits are ignored.
uint32_t CornersFromSides(uint32_t Sides)
{
    const bool bLeft = (Sides & RouteSideLeft) != 0;
    const bool bRight = (Sides & RouteSideRight) != 0;
    const bool bBelow = (Sides & RouteSideBelow) != 0;
    const bool bAbove = (Sides & RouteSideAbove) != 0;
    return (bRight && bAbove ? 8u : 0u) | (bRight && bBelow ? 2u : 0u) | (bLeft && bAbove ? 4u : 0u) |
           (bLeft && bBelow ? 1u : 0u);
}

bool FObstacleQuery::TakesPart(uint64_t BoxIndex) const
{
    const FObstacleBox& Box = Boxes[BoxIndex];
    // Disabled boxes and actor boxes are ignored, and so are water boxes when the query treats
    // water as passable.
    return Box.Disabled == 0 && Box.Actor == 0 && !(Box.Water != 0 && WaterPassable != 0);
}

std::optional<FObstacleHit> FObstacleQuery::FindFirstHitOnAxis(FVector2 Start, FVector2 End, float Radius,
                                                               int Axis) const
{
    if (PointsEqual(Start, End))
    {
        return std::nullopt;
    }
    // When the segment is constant on the requested axis, the other axis is scanned instead: a
    // segment from (0,0) to (0,10) is scanned on Y for both axis values.
    const int AxisU = Along(Start, Axis) == Along(End, Axis) ? 1 - Axis : Axis;
    const float StartU = Along(Start, AxisU);
    const float EndU = Along(End, AxisU);
    const bool bUp = EndU > StartU;
    const std::span<const FSweepEntry> List = SweepLists[AxisU];
    // The requested range runs from the start coordinate to the end coordinate, pushed out by
    // Radius in the direction of travel.
    const FSweepRange Range =
        bUp ? FindSweepRange(List, StartU, EndU + Radius, true) : FindSweepRange(List, EndU - Radius, StartU, false);
    const FSegmentLine Line(Start, End, AxisU);
    const float MinU = Along(Line.Min, AxisU);
    const float MaxU = Along(Line.Max, AxisU);
    for (uint64_t Step = 0; Step < Range.Last - Range.First; ++Step)
    {
        // Going up, the range is walked forward from First; going down, backward from Last. The
        // first hit returned is therefore the one nearest Start along the scanned axis.
        const FSweepEntry& Entry = List[bUp ? Range.First + Step : Range.Last - 1 - Step];
        // The point lies at the entry's coordinate: beyond the segment's end it cannot count.
        if (!(MinU <= Entry.Coordinate && Entry.Coordinate <= MaxU))
        {
            continue;
        }
        // Entries whose index lies outside the current box list are skipped, as are boxes that
        // don't take part.
        if (Entry.Index >= Boxes.size() || !TakesPart(Entry.Index))
        {
            continue;
        }
        // The segment's point at the entry's coordinate lies on that box's min or max edge line.
        // It is a hit when it is within the segment and inside or on the box.
        const FVector2 Point = Line.PointAt(Entry.Coordinate);
        if (Line.Contains(Point) && Boxes[Entry.Index].Overlaps(Point, Point))
        {
            return FObstacleHit{Entry.Index, Point};
        }
    }
    return std::nullopt;
}

std::optional<uint64_t> FObstacleQuery::FindFirstHit(FVector2 Start, FVector2 End, float Radius) const
{
    // Each axis finds the first box edge the segment crosses among that axis's edges. When the two
    // axes hit different boxes, the hit point nearer Start wins, and an equal distance goes to the
    // Y hit.
    const auto HitX = FindFirstHitOnAxis(Start, End, Radius, 0);
    const auto HitY = FindFirstHitOnAxis(Start, End, Radius, 1);
    if (!HitX)
    {
        return HitY ? std::optional<uint64_t>(HitY->BoxIndex) : std::nullopt;
    }
    if (!HitY || HitX->BoxIndex == HitY->BoxIndex)
    {
        return HitX->BoxIndex;
    }
    return SquaredDistance(HitX->Point, Start) < SquaredDistance(HitY->Point, Start) ? HitX->BoxIndex : HitY->BoxIndex;
}

std::optional<uint64_t> FObstacleQuery::FindBoxAround(FVector2 Point, float Radius) const
{
    // The search area is a square of half-size Radius around Point.
    const FVector2 Lo{Point.X - Radius, Point.Y - Radius};
    const FVector2 Hi{Point.X + Radius, Point.Y + Radius};
    const std::span<const FSweepEntry> List = SweepLists[0];
    auto Fits = [&](const FSweepEntry& Entry)
    { return Entry.Index < Boxes.size() && TakesPart(Entry.Index) && Boxes[Entry.Index].Overlaps(Lo, Hi); };
    // Only boxes with an entry on the X list within Radius of Point.X are examined. Those to the
    // left are walked first, moving away from Point.X so the nearest comes first, and then those
    // to the right.
    const FSweepRange Before = FindSweepRange(List, Point.X - Radius, Point.X, false);
    for (uint64_t Position = Before.Last; Position-- > Before.First;)
    {
        if (Fits(List[Position]))
        {
            return List[Position].Index;
        }
    }
    const FSweepRange After = FindSweepRange(List, Point.X, Point.X + Radius, true);
    for (uint64_t Position = After.First; Position < After.Last; ++Position)
    {
        if (Fits(List[Position]))
        {
            return List[Position].Index;
        }
    }
    return std::nullopt;
}

// Holds the span, not a copy, so the boxes must outlive the index.
FObstacleIndex::FObstacleIndex(std::span<const FObstacleBox> InBoxes, uint8_t InWaterPassable)
    : Boxes(InBoxes), WaterPassable(InWaterPassable)
{
    FillSweepLists(Boxes, SweepLists);
}

FObstacleQuery FObstacleIndex::Query() const
{
    return FObstacleQuery{Boxes, {SweepLists[0], SweepLists[1]}, WaterPassable};
}

std::optional<uint64_t> FObstacleIndex::FindFirstHit(FVector2 Start, FVector2 End, float Radius) const
{
    return Query().FindFirstHit(Start, End, Radius);
}

std::optional<FObstacleHit> FObstacleIndex::FindFirstHitOnAxis(FVector2 Start, FVector2 End, float Radius,
                                                               int Axis) const
{
    return Query().FindFirstHitOnAxis(Start, End, Radius, Axis);
}

void FRouteObstacleCache::Rebuild(std::span<const FObstacleBox> NewBoxes)
{
    // The cache keeps only the span too, so the boxes must stay alive between Rebuild and every
    // query.
    Boxes = NewBoxes;
    // Validated with radius 0. An invalid set empties the lists, and the search calls fail until a
    // valid rebuild.
    bBoxesValid = ValidateObstacles(Boxes, 0.0f);
    if (!bBoxesValid)
    {
        SweepLists[0].clear();
        SweepLists[1].clear();
        SortedCoordinates.clear();
        return;
    }
    // A change in box count forces a full rebuild. With the same count, each position is taken to
    // be the same box and only its coordinates are compared.
    if (SortedCoordinates.size() != Boxes.size())
    {
        FillSweepLists(Boxes, SweepLists);
        SortedCoordinates.resize(Boxes.size());
        for (uint64_t Index = 0; Index < Boxes.size(); ++Index)
        {
            SortedCoordinates[Index] = CoordinatesOf(Boxes[Index]);
        }
        return;
    }
    const uint64_t Moved = RecordMovedBoxes(Boxes, SortedCoordinates);
    if (Moved == 0)
    {
        return;
    }
    for (auto& List : SweepLists)
    {
        for (FSweepEntry& Entry : List)
        {
            // Every entry is rewritten from the recorded coordinates, with the Y list recognised
            // by its address. The list is then re-sorted according to how many boxes moved.
            Entry.Coordinate = EntryCoordinate(SortedCoordinates[Entry.Index], &List == &SweepLists[1], Entry.IsEnd);
        }
        ResortSweepList(List, Moved);
    }
}

FObstacleQuery FRouteObstacleCache::Query(uint8_t WaterPassable) const
{
    return FObstacleQuery{Boxes, {SweepLists[0], SweepLists[1]}, WaterPassable};
}
