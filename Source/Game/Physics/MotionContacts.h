#pragma once

// Small geometric pieces shared by the motion step and the wall and object
// responses.

#include "Core/Vector2.h"

#include <optional>

// Single-precision pi, as the responses add it to a one-argument arctangent.
inline constexpr double MotionPi = 3.1415927410125732;

// Where a circle at Centre first touches a body at Other, seen from Centre;
// none when they are apart or exactly 2 units between centres.
std::optional<FVector2> BodyTouchPoint(FVector2 Centre, float Radius, FVector2 Other, float OtherRadius);

// The two directions differ, neither is none, and they are 7 or more steps
// apart: the body is moving away from what it touched.
bool IsMovingAway(FVector2 Velocity, FVector2 ContactVector);

// The part of Velocity along Normal (the vector from the contact point to
// the body's centre); (0, 0) when either has no direction.
FVector2 NormalComponent(FVector2 Velocity, FVector2 Normal);

// Velocity * Scale / Weight added along a direction; nothing for a
// weightless body, which cannot be kicked.
void KickAlong(FVector2& Inertia, int Direction, double Scale, float Weight);
