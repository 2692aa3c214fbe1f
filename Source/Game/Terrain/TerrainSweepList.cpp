/*
 * Sorts a sweep list and finds, by binary search, the window of entries between two bounds; the
 * search depends on the sort keeping coordinates ascending.
 */
#include "Game/Terrain/TerrainSweepList.h"

#include <algorithm>
#include <cmath>

void SortSweepList(std::vector<FSweepEntry>& List)
{
    std::sort(List.begin(), List.end(), SweepEntryBefore);
}

FSweepRange FindSweepRange(std::span<const FSweepEntry> List, float Low, float High, bool bHighIncluded)
{
    if (std::isnan(Low) || std::isnan(High))
    {
        return {};
    }
    // NaN coordinates sit at the end and fail both tests, as the sort keeps them.
    const auto First = std::partition_point(List.begin(), List.end(),
                                            [Low](const FSweepEntry& Entry) { return Entry.Coordinate < Low; });
    const auto Last =
        std::partition_point(List.begin(), List.end(),
                             [High, bHighIncluded](const FSweepEntry& Entry)
                             { return bHighIncluded ? Entry.Coordinate <= High : Entry.Coordinate < High; });
    // A Low above High gives an empty range. E.g. coordinates 1, 2, 2, 5 with Low 2 and High 5
    // excluded give First 1 and Last 3.
    if (Last <= First)
    {
        return {};
    }
    return {static_cast<uint64_t>(First - List.begin()), static_cast<uint64_t>(Last - List.begin())};
}
