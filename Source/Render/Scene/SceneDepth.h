#pragma once

// The rounding and depth-key rules shared by the scene's build and update.

#include "Game/Level/Level.h"

#include <cmath>
#include <cstdint>

namespace SceneDepth
{
// trunc(v + 0.5) in double precision.
inline int64_t Round(float Value)
{
    return static_cast<int64_t>(std::trunc(static_cast<double>(Value) + 0.5));
}

inline uint64_t Key(int64_t Row, uint64_t Layer)
{
    return (static_cast<uint64_t>(Row) << 2) | Layer;
}

// The key of a body part: In-ground on layer 3, Z-shadow raised 64 rows on
// layer 1, plain bodies on layer 0.
inline uint64_t BodyKey(const FPlacedObject& Placed)
{
    const int64_t Row = Round(Placed.Y);
    if (Placed.bInGround)
    {
        return Key(Row, 3);
    }
    if (!Placed.bZShadow)
    {
        return Key(Row, 0);
    }
    return Key(Row >= 65 ? Row - 64 : 0, 1);
}

inline uint64_t PartKey(const FPlacedObject& Placed, bool bShadow)
{
    return bShadow ? Key(Round(Placed.Y), 1) : BodyKey(Placed);
}

// Generator parts draw 90 rows further down.
inline constexpr uint64_t GeneratorKeyOffset = 90 << 2;

inline float BodyY(const FPlacedObject& Placed)
{
    const float Lift = Placed.Altitude + (Placed.SubType == "walker" ? 32.0f : 0.0f);
    return static_cast<float>(Round(Placed.Y)) - Lift;
}
} // namespace SceneDepth
