#include "Core/Directions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
// 0.1 * sin(k * 15 degrees) for k = 0..6.
constexpr float SineTable[7] = {0.0f, 0.0258819f, 0.05f, 0.0707107f, 0.0866025f, 0.0965926f, 0.1f};

// Pixel length of the edge of a 64 x 32 diamond tile: 16 * sqrt(5).
constexpr double TileEdge = 35.7770881652832;

// Truncates as the processor's conversion does: NaN and values outside the
// 32-bit range give INT32_MIN instead of undefined behaviour.
int32_t TruncateToInt32(double Value)
{
    if (!(Value > -2147483649.0 && Value < 2147483648.0))
    {
        return INT32_MIN;
    }
    return static_cast<int32_t>(Value);
}
} // namespace

const std::array<FVector2, 24> ScreenDirectionTable = {{
    {-0.0894427f, 0.0447214f},  {-0.0632456f, 0.0547723f},  {-0.0327383f, 0.0610905f},  {0.0f, 0.0632456f},
    {0.0327383f, 0.0610905f},   {0.0632456f, 0.0547723f},   {0.0894427f, 0.0447214f},   {0.109545f, 0.0316228f},
    {0.122181f, 0.0163692f},    {0.126491f, 0.0f},          {0.122181f, -0.0163692f},   {0.109545f, -0.0316228f},
    {0.0894427f, -0.0447214f},  {0.0632456f, -0.0547723f},  {0.0327383f, -0.0610905f},  {0.0f, -0.0632456f},
    {-0.0327383f, -0.0610905f}, {-0.0632456f, -0.0547723f}, {-0.0894427f, -0.0447214f}, {-0.109545f, -0.0316228f},
    {-0.122181f, -0.0163692f},  {-0.126491f, 0.0f},         {-0.122181f, 0.0163692f},   {-0.109545f, 0.0316228f},
}};

int WrapDirection(int Direction)
{
    return ((Direction % 24) + 24) % 24;
}

float DirectionComponent(int Direction)
{
    const int Wrapped = WrapDirection(Direction);
    if (Wrapped <= 6)
    {
        return SineTable[Wrapped];
    }
    if (Wrapped <= 12)
    {
        return SineTable[12 - Wrapped];
    }
    if (Wrapped <= 18)
    {
        return -SineTable[Wrapped - 12];
    }
    return -SineTable[24 - Wrapped];
}

FVector2 RotatedDirectionVector(int Direction, int Offset)
{
    return {DirectionComponent(Direction + Offset), DirectionComponent(Direction + Offset + 6)};
}

// The one-argument arctangent of y / x, shifted by the single-precision
// 3 pi / 2 or pi / 2 and scaled to half-step units, reproduces the game's
// sectors bit for bit, including the rounding at their edges.
int FindDirection(FVector2 Vector)
{
    double Angle = std::atan(static_cast<double>(Vector.Y) / static_cast<double>(Vector.X));
    if (std::isnan(Angle))
    {
        return NoDirection;
    }
    Angle -= Vector.X < 0.0f ? 4.71238899230957 : 1.5707963705062866;
    const int Steps = static_cast<int>((Angle - 0.13089969754219055) * 3.819718599319458);
    return Steps == -24 ? 0 : -Steps;
}

int DirectionDistance(int A, int B)
{
    if (A == B || A == NoDirection || B == NoDirection)
    {
        return 0;
    }
    const int Difference = std::abs(A - B);
    return Difference < 12 ? Difference : 24 - Difference;
}

int StepTowardOnRing(int A, int B, int RingSize)
{
    const int Half = RingSize / 2;
    if (A == B)
    {
        return A;
    }
    const bool bUp = A < B ? B - A < Half : A - B >= Half;
    if (bUp)
    {
        return A == RingSize ? 1 : A + 1;
    }
    return A == 1 ? RingSize : A - 1;
}

int DegreesToSector(float Degrees)
{
    return (TruncateToInt32(Degrees) % 361) / 30;
}

FVector2 WorldToScreen(FVector2 World)
{
    const double X = World.X;
    const double Y = World.Y;
    return {static_cast<float>((X - Y) * 0.8944271802902222), static_cast<float>((X + Y) * 0.4472135901451111)};
}

FVector2 ScreenToWorld(FVector2 Screen)
{
    const double A = static_cast<double>(Screen.Y) * 0.03125;
    const double B = static_cast<double>(Screen.X) * 0.015625;
    return {static_cast<float>((A + B) * TileEdge), static_cast<float>((A - B) * TileEdge)};
}
