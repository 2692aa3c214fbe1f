/*
 * Finds the terrain shape that a moving circle meets between its previous and current positions,
 * along with the contact point. Two routes give the same answer. One sweeps each axis's sorted
 * extent list. The faster one gathers nearby shapes from the bucket grid, turns their list entries
 * into sort keys and replays them in the sweep's order. Both feed FoldContact, which keeps one
 * held contact; a later candidate replaces it unless the held one is strictly nearer the current
 * centre, so the order of visits decides ties. The grid route falls back to the sweep when the
 * grid cannot serve the query, when the area covers too many buckets or when the key store fills.
 */
#include "Game/Terrain/TerrainCollision.h"
#include "Game/Terrain/TerrainShapeGrid.h"

#include <algorithm>
#include <cmath>

namespace
{

// One axis of a query: the window of sweep entries that count, and the line
// of motion along which the probe circle is placed.
struct FAxisWalk
{
    // False when the circle's lower edge does not move along this axis, or is NaN. Such an axis is
    // skipped by both routes.
    bool bActive = false;
    bool bUp = false;
    float Low = 0.0f;
    float High = 0.0f;
    // Whether High itself lies in the window. Counts and FindSweepRange apply the same rule.
    bool bHighIncluded = false;
    // Slope and Intercept describe the line through both centres: the other axis's coordinate as a
    // function of this axis's coordinate, passing through the current centre.
    float Slope = 0.0f;
    float Intercept = 0.0f;
    // Added to an entry's coordinate to place the probe centre half the current radius back
    // against the direction of motion.
    float ProbeOffset = 0.0f;

    bool Counts(float Coordinate) const
    {
        return Low <= Coordinate && (bHighIncluded ? Coordinate <= High : Coordinate < High);
    }
};

struct FContactQuery
{
    const FTerrainCollision& Collision;
    FCircle Previous;
    FCircle Current;
    uint8_t SkipWater = 0;
    FTerrainBounds Swept;
    FAxisWalk Walks[2];
};

float Along(const FCircle& Circle, int Axis)
{
    return Axis == 0 ? Circle.X : Circle.Y;
}

FAxisWalk MakeAxisWalk(const FCircle& Previous, const FCircle& Current, int Axis)
{
    FAxisWalk Walk;
    const float P = Along(Previous, Axis) - Previous.Radius;
    const float Q = Along(Current, Axis) - Current.Radius;
    // The second test catches a NaN edge, for which every comparison is false.
    if (P == Q || !(P < Q || Q < P))
    {
        return Walk;
    }
    Walk.bActive = true;
    Walk.bUp = Q > P;
    const float Rise = Along(Current, 1 - Axis) - Along(Previous, 1 - Axis);
    const float Run = Along(Current, Axis) - Along(Previous, Axis);
    // With no rise the slope stays zero without dividing, so a zero run with zero rise never
    // computes 0/0.
    Walk.Slope = Rise == 0.0f ? 0.0f : Rise / Run;
    Walk.Intercept = Along(Current, 1 - Axis) - Walk.Slope * Along(Current, Axis);
    // Moving up, e.g. previous X 10 and current X 14 with radius 2: P is 8 and the window is 8..18
    // with 18 included, which is the current right edge 16 plus one more radius. The probe sits 1
    // behind each entry.
    if (Walk.bUp)
    {
        Walk.Low = P;
        Walk.High = (Along(Current, Axis) + Current.Radius) + Current.Radius;
        Walk.bHighIncluded = true;
        Walk.ProbeOffset = -(Current.Radius * 0.5f);
    }
    else
    {
        // Moving down mirrors this: the window runs from the current left edge less one radius up
        // to the previous right edge, which is excluded.
        Walk.Low = (Along(Current, Axis) - Current.Radius) - Current.Radius;
        Walk.High = Along(Previous, Axis) + Previous.Radius;
        Walk.bHighIncluded = false;
        Walk.ProbeOffset = Current.Radius * 0.5f;
    }
    return Walk;
}

FContactQuery MakeQuery(const FTerrainCollision& Collision, const FCircle& Previous, const FCircle& Current,
                        uint8_t SkipWater)
{
    FContactQuery Query{Collision, Previous, Current, SkipWater, {}, {}};
    // The swept box is the union of both circles' bounding squares.
    Query.Swept.MinX = std::min(Previous.X - Previous.Radius, Current.X - Current.Radius);
    Query.Swept.MaxX = std::max(Previous.X + Previous.Radius, Current.X + Current.Radius);
    Query.Swept.MinY = std::min(Previous.Y - Previous.Radius, Current.Y - Current.Radius);
    Query.Swept.MaxY = std::max(Previous.Y + Previous.Radius, Current.Y + Current.Radius);
    Query.Walks[0] = MakeAxisWalk(Previous, Current, 0);
    Query.Walks[1] = MakeAxisWalk(Previous, Current, 1);
    return Query;
}

// The 0.5 tolerance sits on the same side for both ends of each axis.
bool MeetsSweptBox(const FTerrainBounds& B, const FTerrainBounds& Swept)
{
    // A shape must reach half a unit into the box from above, but may stop up to half a unit short
    // of it below.
    return B.MinX <= Swept.MaxX - 0.5f && B.MaxX >= Swept.MinX - 0.5f && B.MinY <= Swept.MaxY - 0.5f &&
           B.MaxY >= Swept.MinY - 0.5f;
}

bool MeetsProbe(const FContactQuery& Query, const FAxisWalk& Walk, int Axis, float Coordinate, const FTerrainBounds& B)
{
    // The probe is a square of the current radius around the point on the motion line where the
    // walk stands at this entry. The shape's box must touch it.
    const float T = Coordinate + Walk.ProbeOffset;
    const float Other = Walk.Slope * T + Walk.Intercept;
    const float X = Axis == 0 ? T : Other;
    const float Y = Axis == 0 ? Other : T;
    const float R = Query.Current.Radius;
    return B.MinX <= X + R && X - R <= B.MaxX && B.MinY <= Y + R && Y - R <= B.MaxY;
}

// Everything that decides whether a counting entry's shape is looked at,
// apart from whether it is the one already held.
bool EntryIsTaken(const FContactQuery& Query, int Axis, const FSweepEntry& Entry, const FTerrainBounds& B)
{
    const FAxisWalk& Walk = Query.Walks[Axis];
    if (!Walk.Counts(Entry.Coordinate) || !MeetsSweptBox(B, Query.Swept) ||
        !MeetsProbe(Query, Walk, Axis, Entry.Coordinate, B))
    {
        return false;
    }
    // Water shapes are excluded only when SkipWater is nonzero.
    return Query.SkipWater == 0 || Query.Collision.Shapes[Entry.Index].Water == 0;
}

void FoldContact(const FContactQuery& Query, uint64_t ShapeIndex, std::optional<FTerrainContact>& Held)
{
    // A shape can be met through both of its ends on two axes. Once it is held, a repeat needs no
    // new contact test.
    if (Held && Held->ShapeIndex == ShapeIndex)
    {
        return;
    }
    const FTerrainShape& Shape = Query.Collision.Shapes[ShapeIndex];
    const auto Point = CircleContact(Query.Previous, Query.Current, Shape);
    if (!Point)
    {
        return;
    }
    // The held contact stays only when it is strictly nearer the current centre. On a tie or a
    // mixed case the newcomer takes over, so the order of calls changes the result.
    if (!Held || !CurrentContactIsCloser(Held->Point, *Point, {Query.Current.X, Query.Current.Y}))
    {
        Held = FTerrainContact{ShapeIndex, *Point, Shape.Water};
    }
}

void SweepAxis(const FContactQuery& Query, int Axis, std::optional<FTerrainContact>& Held)
{
    const FAxisWalk& Walk = Query.Walks[Axis];
    if (!Walk.bActive)
    {
        return;
    }
    const auto& List = Query.Collision.SweepLists[Axis];
    const FSweepRange Range = FindSweepRange(List, Walk.Low, Walk.High, Walk.bHighIncluded);
    for (uint64_t Step = 0; Step < Range.Last - Range.First; ++Step)
    {
        // Up walks go ascending from First and down walks descending from Last - 1, so the entry
        // met first along the motion is folded first.
        const FSweepEntry& Entry = List[Walk.bUp ? Range.First + Step : Range.Last - 1 - Step];
        // Entries naming no shape are passed over.
        if (Entry.Index >= Query.Collision.Shapes.size())
        {
            continue;
        }
        if (EntryIsTaken(Query, Axis, Entry, ShapeBounds(Query.Collision.Shapes[Entry.Index])))
        {
            FoldContact(Query, Entry.Index, Held);
        }
    }
}

// The taken entries of the shapes near the path, kept as sort keys in the
// order the sweep walks would meet them: the x list before the y list, each in
// its walking direction.
class FTakenEntries
{
public:
    // Returns false once all 256 slots are used, which sends the caller to the plain sweep.
    bool Add(int Axis, bool bUp, uint32_t Position)
    {
        if (Count == Keys.size())
        {
            return false;
        }
        // A down walk stores the complement, so an ascending sort yields descending positions:
        // positions 5 and 9 become ~5 and ~9, and ~9 sorts first.
        const uint32_t Step = bUp ? Position : ~Position;
        // The axis in the high half puts every x entry before every y entry, matching the sweep,
        // which runs axis 0 first.
        Keys[Count++] = (static_cast<uint64_t>(Axis) << 32) | Step;
        return true;
    }

    void Fold(const FContactQuery& Query, std::optional<FTerrainContact>& Held)
    {
        std::sort(Keys.begin(), Keys.begin() + Count);
        for (uint64_t I = 0; I < Count; ++I)
        {
            const int Axis = static_cast<int>(Keys[I] >> 32);
            const uint32_t Step = static_cast<uint32_t>(Keys[I]);
            // Complementing again recovers the position for a down walk.
            const uint32_t Position = Query.Walks[Axis].bUp ? Step : ~Step;
            FoldContact(Query, Query.Collision.SweepLists[Axis][Position].Index, Held);
        }
    }

private:
    // Only the first Count keys are written and read.
    std::array<uint64_t, 256> Keys;
    uint64_t Count = 0;
};

// B is the shape's bounds, which meet the swept box.
bool AddShapeEntries(const FContactQuery& Query, uint32_t ShapeIndex, const FTerrainBounds& B, FTakenEntries& Taken)
{
    const FTerrainCollision& Collision = Query.Collision;
    for (int Axis = 0; Axis < 2; ++Axis)
    {
        if (!Query.Walks[Axis].bActive)
        {
            continue;
        }
        for (int End = 0; End < 2; ++End)
        {
            // Slot Axis*2 holds the position of the shape's lower-end entry and Axis*2+1 its upper
            // end, as filled by FillEntryPositions.
            const uint32_t Position = Collision.Grid.EntryPositions[ShapeIndex][Axis * 2 + End];
            if (EntryIsTaken(Query, Axis, Collision.SweepLists[Axis][Position], B) &&
                !Taken.Add(Axis, Query.Walks[Axis].bUp, Position))
            {
                return false;
            }
        }
    }
    return true;
}

struct FBucketArea
{
    // Inclusive bucket ranges on each axis.
    uint64_t Column0 = 0;
    uint64_t Column1 = 0;
    uint64_t Row0 = 0;
    uint64_t Row1 = 0;
};

// Each shape is looked at once: in the first bucket that both it and the area cover.
bool IsShapeHome(const FTerrainShapeGrid& Grid, const FTerrainBounds& B, const FBucketArea& Area, uint64_t Column,
                 uint64_t Row)
{
    // A shape spanning several buckets is listed in each of them. Only one bucket accepts it: the
    // one whose column is the larger of the area's first column and the shape's first column, with
    // rows chosen likewise.
    return Column == std::max(Area.Column0, TerrainBucketColumn(Grid, B.MinX)) &&
           Row == std::max(Area.Row0, TerrainBucketRow(Grid, B.MinY));
}

bool CollectFromBuckets(const FContactQuery& Query, const FBucketArea& Area, FTakenEntries& Taken)
{
    const FTerrainShapeGrid& Grid = Query.Collision.Grid;
    for (uint64_t Row = Area.Row0; Row <= Area.Row1; ++Row)
    {
        for (uint64_t Column = Area.Column0; Column <= Area.Column1; ++Column)
        {
            // Bucket b's shapes are BucketShapes from BucketStarts[b] up to BucketStarts[b + 1].
            const uint64_t Bucket = Row * Grid.Columns + Column;
            for (uint32_t I = Grid.BucketStarts[Bucket]; I < Grid.BucketStarts[Bucket + 1]; ++I)
            {
                // Most shapes of a bucket lie off the path: the box test
                // comes before the costlier test of the shape's home bucket.
                const uint32_t ShapeIndex = Grid.BucketShapes[I];
                const FTerrainBounds B = ShapeBounds(Query.Collision.Shapes[ShapeIndex]);
                if (MeetsSweptBox(B, Query.Swept) && IsShapeHome(Grid, B, Area, Column, Row) &&
                    !AddShapeEntries(Query, ShapeIndex, B, Taken))
                {
                    return false;
                }
            }
        }
    }
    return true;
}

// Areas of more buckets than this are served by the sweep instead.
constexpr uint64_t MaxBucketsPerQuery = 16;

bool GridServes(const FTerrainCollision& Collision, const FCircle& Previous, const FCircle& Current)
{
    const FTerrainShapeGrid& Grid = Collision.Grid;
    // A grid with no columns or rows, or whose entry positions do not match the shape list one for
    // one, cannot serve the query.
    if (Grid.Columns == 0 || Grid.Rows == 0 || Grid.EntryPositions.size() != Collision.Shapes.size())
    {
        return false;
    }
    // Bucket lookups need coordinates that are not NaN, so any non-finite circle value sends the
    // query to the sweep.
    for (const float Value : {Previous.X, Previous.Y, Previous.Radius, Current.X, Current.Y, Current.Radius})
    {
        if (!std::isfinite(Value))
        {
            return false;
        }
    }
    return true;
}

} // namespace

FTerrainBounds ShapeBounds(const FTerrainShape& Shape)
{
    // At most four points count. With a PointCount below 1, point 0 alone gives the box.
    const uint64_t Count = Shape.PointCount < 1 ? 1 : std::min<uint64_t>(Shape.PointCount, 4);
    FTerrainBounds B{Shape.Points[0].X, Shape.Points[0].Y, Shape.Points[0].X, Shape.Points[0].Y};
    for (uint64_t I = 1; I < Count; ++I)
    {
        B.MinX = std::min(B.MinX, Shape.Points[I].X);
        B.MinY = std::min(B.MinY, Shape.Points[I].Y);
        B.MaxX = std::max(B.MaxX, Shape.Points[I].X);
        B.MaxY = std::max(B.MaxY, Shape.Points[I].Y);
    }
    return B;
}

bool CurrentContactIsCloser(FVector2 Kept, FVector2 New, FVector2 Reference)
{
    // Distances to the reference are taken per axis, as absolute differences.
    const float KeptX = std::fabs(Kept.X - Reference.X);
    const float KeptY = std::fabs(Kept.Y - Reference.Y);
    const float NewX = std::fabs(New.X - Reference.X);
    const float NewY = std::fabs(New.Y - Reference.Y);
    // Returns true only when Kept is strictly nearer. With Kept offsets (3,4) and New offsets
    // (1,5), neither axis test decides, and 26 > 25 keeps Kept.
    if (KeptX >= NewX && KeptY >= NewY)
    {
        return false;
    }
    if (NewX > KeptX && NewY > KeptY)
    {
        return true;
    }
    return NewX * NewX + NewY * NewY > KeptX * KeptX + KeptY * KeptY;
}

bool NewContactIsCloser(FVector2 Kept, FVector2 New, FVector2 Reference)
{
    // The complement, so it is true on a tie as well.
    return !CurrentContactIsCloser(Kept, New, Reference);
}

std::optional<FTerrainContact> FindTerrainContactBySweep(const FTerrainCollision& Collision, const FCircle& Previous,
                                                         const FCircle& Current, uint8_t SkipWater)
{
    const FContactQuery Query = MakeQuery(Collision, Previous, Current, SkipWater);
    std::optional<FTerrainContact> Held;
    // The x list is walked before the y list, and FTakenEntries reproduces this order.
    SweepAxis(Query, 0, Held);
    SweepAxis(Query, 1, Held);
    return Held;
}

std::optional<FTerrainContact> FindTerrainContact(const FTerrainCollision& Collision, const FCircle& Previous,
                                                  const FCircle& Current, uint8_t SkipWater)
{
    if (!GridServes(Collision, Previous, Current))
    {
        return FindTerrainContactBySweep(Collision, Previous, Current, SkipWater);
    }
    const FContactQuery Query = MakeQuery(Collision, Previous, Current, SkipWater);
    // With no active axis neither route visits any entry, so there is nothing to find.
    if (!Query.Walks[0].bActive && !Query.Walks[1].bActive)
    {
        return std::nullopt;
    }
    // Every shape that passes the swept-box test overlaps this area.
    const FTerrainShapeGrid& Grid = Collision.Grid;
    // The lower edges are widened by 1.0 to cover shapes that pass the box test while ending up to
    // 0.5 below the swept box.
    const FBucketArea Area{TerrainBucketColumn(Grid, Query.Swept.MinX - 1.0f),
                           TerrainBucketColumn(Grid, Query.Swept.MaxX), TerrainBucketRow(Grid, Query.Swept.MinY - 1.0f),
                           TerrainBucketRow(Grid, Query.Swept.MaxY)};
    // E.g. columns 3..6 and rows 2..5 make 16 buckets, which are still served here; one more row
    // makes 20 and sends the query to the sweep.
    if ((Area.Column1 - Area.Column0 + 1) * (Area.Row1 - Area.Row0 + 1) > MaxBucketsPerQuery)
    {
        return FindTerrainContactBySweep(Collision, Previous, Current, SkipWater);
    }
    FTakenEntries Taken;
    // A full key store leaves the candidates incomplete, so the sweep recomputes the answer.
    if (!CollectFromBuckets(Query, Area, Taken))
    {
        return FindTerrainContactBySweep(Collision, Previous, Current, SkipWater);
    }
    std::optional<FTerrainContact> Held;
    // The sorted keys replay the taken entries in sweep order, so ties resolve as they would in
    // the sweep.
    Taken.Fold(Query, Held);
    return Held;
}
