#pragma once

// Sorted lists of shape (or box) extents along one axis: the terrain
// collision and the route search both narrow their work with them.

#include <cstdint>
#include <span>
#include <vector>

struct FSweepEntry
{
    // One end of the extent on the list's axis.
    float Coordinate = 0.0f;
    uint64_t Index = 0;
    // 1 for the upper end (the maximum), 0 for the lower end.
    uint8_t IsEnd = 0;
};

// Coordinate ascending, then index descending, then lower end first. A NaN
// coordinate sorts after every number so that a damaged list still sorts.
inline bool SweepEntryBefore(const FSweepEntry& A, const FSweepEntry& B)
{
    const bool bANan = A.Coordinate != A.Coordinate;
    const bool bBNan = B.Coordinate != B.Coordinate;
    if (bANan != bBNan)
    {
        return bBNan;
    }
    if (!bANan && A.Coordinate != B.Coordinate)
    {
        return A.Coordinate < B.Coordinate;
    }
    if (A.Index != B.Index)
    {
        return A.Index > B.Index;
    }
    return A.IsEnd < B.IsEnd;
}

void SortSweepList(std::vector<FSweepEntry>& List);

// The half-open range [First, Last) of entries whose coordinate lies within
// Low..High; Low and High are each included when the matching flag is set.
// Empty when either bound is NaN.
struct FSweepRange
{
    uint64_t First = 0;
    uint64_t Last = 0;
};
FSweepRange FindSweepRange(std::span<const FSweepEntry> List, float Low, float High, bool bHighIncluded);
