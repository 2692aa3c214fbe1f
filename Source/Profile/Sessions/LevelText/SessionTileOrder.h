#pragma once

// The order of objects in a session level text: tile row, then tile column,
// then placed index. Rows are 32 level pixels high and columns 64 wide; a
// position is truncated to an integer before it is divided.

#include <cmath>
#include <cstdint>
#include <tuple>

using FSessionTileKey = std::tuple<int64_t, int64_t, uint64_t>;

inline int64_t TruncatedCoordinate(float Value)
{
    if (std::isnan(Value))
    {
        return 0;
    }
    return static_cast<int64_t>(std::fmax(std::fmin(Value, 9.0e18f), -9.0e18f));
}

inline FSessionTileKey SessionTileKey(float X, float Y, uint64_t Index)
{
    return {TruncatedCoordinate(Y) / 32, TruncatedCoordinate(X) / 64, Index};
}
