#pragma once

// A pair of single-precision floats: a level-pixel position or offset, or a
// ground-plane vector.
struct FVector2
{
    float X = 0.0f;
    float Y = 0.0f;

    friend bool operator==(const FVector2&, const FVector2&) = default;
};
