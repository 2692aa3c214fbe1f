/*
 * Builds the bucket grid that lets a contact query look only at shapes near its path. The bucket
 * size comes from the shapes' overall bounds. Each shape is listed in every bucket its bounds
 * cover, in an offsets-plus-list layout. Each shape's positions in the two sweep lists are
 * recorded, so its entries are reached without a search. The size must be chosen before the
 * buckets are filled, because filling reads Columns and Rows.
 */
#include "Game/Terrain/TerrainShapeGrid.h"

#include <algorithm>
#include <cmath>

namespace
{

// Two cells wide: most shapes then sit in one or two buckets.
constexpr double BaseBucketSize = 4.0 * TerrainHalfCell;

uint64_t BucketOf(double Origin, double InverseSize, uint64_t Count, float Value)
{
    const double Scaled = std::floor((static_cast<double>(Value) - Origin) * InverseSize);
    // Values below the origin, and NaN, fail this test and land in bucket 0, while values past the
    // grid clamp to Count - 1. E.g. with origin 0 and size 8, the value 20 falls in bucket 2.
    if (!(Scaled > 0.0))
    {
        return 0;
    }
    const double Last = static_cast<double>(Count - 1);
    return Scaled >= Last ? Count - 1 : static_cast<uint64_t>(Scaled);
}

FTerrainBounds OverallBounds(std::span<const FTerrainShape> Shapes)
{
    // Needs at least one shape, since the first shape's bounds are the starting value.
    FTerrainBounds All = ShapeBounds(Shapes.front());
    for (const FTerrainShape& Shape : Shapes)
    {
        const FTerrainBounds B = ShapeBounds(Shape);
        All.MinX = std::min(All.MinX, B.MinX);
        All.MinY = std::min(All.MinY, B.MinY);
        All.MaxX = std::max(All.MaxX, B.MaxX);
        All.MaxY = std::max(All.MaxY, B.MaxY);
    }
    return All;
}

// Grows the buckets until there are not many more of them than shapes.
void ChooseBucketSize(FTerrainShapeGrid& Grid, const FTerrainBounds& All, uint64_t ShapeCount)
{
    const double Width = static_cast<double>(All.MaxX) - static_cast<double>(All.MinX);
    const double Height = static_cast<double>(All.MaxY) - static_cast<double>(All.MinY);
    double Size = BaseBucketSize;
    for (;;)
    {
        const double Columns = std::floor(Width / Size) + 1.0;
        const double Rows = std::floor(Height / Size) + 1.0;
        // With 10 shapes the limit is 104 buckets. A width of 20 sizes and a height of 10 give 21
        // by 11 = 231, so the size doubles, giving 11 by 6 = 66. An infinite extent also stops the
        // loop, and each side is capped at 65536.
        if (Columns * Rows <= 4.0 * static_cast<double>(ShapeCount) + 64.0 || !std::isfinite(Columns * Rows))
        {
            Grid.Columns = static_cast<uint64_t>(std::min(Columns, 65536.0));
            Grid.Rows = static_cast<uint64_t>(std::min(Rows, 65536.0));
            break;
        }
        Size *= 2.0;
    }
    // Bucket 0 starts at the lowest corner of all the shapes.
    Grid.OriginX = All.MinX;
    Grid.OriginY = All.MinY;
    Grid.InverseCellSize = 1.0 / Size;
}

template <typename TVisit>
void ForEachBucket(const FTerrainShapeGrid& Grid, const FTerrainShape& Shape, TVisit&& Visit)
{
    const FTerrainBounds B = ShapeBounds(Shape);
    const uint64_t Column0 = TerrainBucketColumn(Grid, B.MinX);
    const uint64_t Column1 = TerrainBucketColumn(Grid, B.MaxX);
    const uint64_t Row0 = TerrainBucketRow(Grid, B.MinY);
    const uint64_t Row1 = TerrainBucketRow(Grid, B.MaxY);
    for (uint64_t Row = Row0; Row <= Row1; ++Row)
    {
        for (uint64_t Column = Column0; Column <= Column1; ++Column)
        {
            Visit(Row * Grid.Columns + Column);
        }
    }
}

void FillBuckets(FTerrainShapeGrid& Grid, std::span<const FTerrainShape> Shapes)
{
    // There is one more offset than there are buckets, so bucket b's range ends at offset b + 1.
    Grid.BucketStarts.assign(Grid.Columns * Grid.Rows + 1, 0);
    for (const FTerrainShape& Shape : Shapes)
    {
        // The first pass counts each bucket's shapes into the slot after it. The prefix sum below
        // turns the counts into start offsets, e.g. counts 2 and 1 give 0, 2, 3.
        ForEachBucket(Grid, Shape, [&Grid](uint64_t Bucket) { ++Grid.BucketStarts[Bucket + 1]; });
    }
    for (uint64_t Bucket = 0; Bucket + 1 < Grid.BucketStarts.size(); ++Bucket)
    {
        Grid.BucketStarts[Bucket + 1] += Grid.BucketStarts[Bucket];
    }
    Grid.BucketShapes.resize(Grid.BucketStarts.back());
    // Write cursors start at each bucket's offset. Shapes go in by ascending index, so each bucket
    // lists them in index order.
    std::vector<uint32_t> Fill(Grid.BucketStarts.begin(), Grid.BucketStarts.end() - 1);
    for (uint64_t Index = 0; Index < Shapes.size(); ++Index)
    {
        ForEachBucket(Grid, Shapes[Index],
                      [&](uint64_t Bucket) { Grid.BucketShapes[Fill[Bucket]++] = static_cast<uint32_t>(Index); });
    }
}

void FillEntryPositions(FTerrainShapeGrid& Grid, uint64_t ShapeCount,
                        const std::array<std::vector<FSweepEntry>, 2>& SweepLists)
{
    // A shape with no entry keeps position 0.
    Grid.EntryPositions.assign(ShapeCount, {0, 0, 0, 0});
    for (uint64_t Axis = 0; Axis < 2; ++Axis)
    {
        for (uint64_t Position = 0; Position < SweepLists[Axis].size(); ++Position)
        {
            const FSweepEntry& Entry = SweepLists[Axis][Position];
            if (Entry.Index < ShapeCount)
            {
                // Slot Axis*2 takes the lower end and Axis*2+1 the upper end. Entries naming no
                // shape are ignored, and for repeated entries the later position is kept.
                Grid.EntryPositions[Entry.Index][Axis * 2 + (Entry.IsEnd ? 1 : 0)] = static_cast<uint32_t>(Position);
            }
        }
    }
}

} // namespace

uint64_t TerrainBucketColumn(const FTerrainShapeGrid& Grid, float X)
{
    return BucketOf(Grid.OriginX, Grid.InverseCellSize, Grid.Columns, X);
}

uint64_t TerrainBucketRow(const FTerrainShapeGrid& Grid, float Y)
{
    return BucketOf(Grid.OriginY, Grid.InverseCellSize, Grid.Rows, Y);
}

FTerrainShapeGrid BuildTerrainShapeGrid(std::span<const FTerrainShape> Shapes,
                                        const std::array<std::vector<FSweepEntry>, 2>& SweepLists)
{
    FTerrainShapeGrid Grid;
    if (Shapes.empty())
    {
        // With no shapes, nothing is sized or filled.
        return Grid;
    }
    ChooseBucketSize(Grid, OverallBounds(Shapes), Shapes.size());
    FillBuckets(Grid, Shapes);
    FillEntryPositions(Grid, Shapes.size(), SweepLists);
    return Grid;
}
