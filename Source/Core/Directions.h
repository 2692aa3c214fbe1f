#pragma once

// The 24-step compass and the two projections between level pixels (screen)
// and the ground plane (world). A direction is 0..23 in steps of 15 degrees,
// counted from +y toward +x; 24 means no direction.

#include "Core/Vector2.h"

#include <array>

inline constexpr int NoDirection = 24;

// Level-pixel vector of each direction: WorldToScreen of the ground-plane
// vector of length 0.1, fixed to six significant digits.
extern const std::array<FVector2, 24> ScreenDirectionTable;

int WrapDirection(int Direction);
// 0.1 * sin(Direction * 15 degrees), from a table rather than trigonometry.
float DirectionComponent(int Direction);
// Length 0.1 toward Direction + Offset; Offset 18 gives the sideways axis.
FVector2 RotatedDirectionVector(int Direction, int Offset);
// The direction whose 15-degree sector holds the vector; 24 for a zero or
// NaN vector.
int FindDirection(FVector2 Vector);
// Steps between two directions the short way round, 0..12; 0 when either
// is 24.
int DirectionDistance(int A, int B);
// One step from A toward B on the ring 1..RingSize; at exactly half the ring
// it goes the wrap-around way.
int StepTowardOnRing(int A, int B, int RingSize);
// Whole 30-degree sectors in an angle: 0..360 degrees give 0..12.
int DegreesToSector(float Degrees);

FVector2 WorldToScreen(FVector2 World);
FVector2 ScreenToWorld(FVector2 Screen);
