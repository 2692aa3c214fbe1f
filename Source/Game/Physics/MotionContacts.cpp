#include "Game/Physics/MotionContacts.h"

#include "Core/Directions.h"

#include <cmath>

namespace
{
// The angle of a vector the game's way: the one-argument arctangent of y / x,
// turned by pi when x is negative.
double VectorAngle(FVector2 Vector)
{
    double Angle = std::atan(static_cast<double>(Vector.Y) / static_cast<double>(Vector.X));
    if (Vector.X < 0.0f)
    {
        Angle += MotionPi;
    }
    return Angle;
}

double Length(FVector2 Vector)
{
    return std::sqrt(static_cast<double>(Vector.X) * Vector.X + static_cast<double>(Vector.Y) * Vector.Y);
}
} // namespace

std::optional<FVector2> BodyTouchPoint(FVector2 Centre, float Radius, FVector2 Other, float OtherRadius)
{
    const FVector2 Delta{static_cast<float>(static_cast<double>(Other.X) - Centre.X),
                         static_cast<float>(static_cast<double>(Other.Y) - Centre.Y)};
    // Farther apart along one axis than the radii and the rounding of the gap
    // allow: no touch, known without the square root. Most bodies near a
    // mover in a crowd are turned away here.
    const double Reach = static_cast<double>(Radius) + OtherRadius;
    if (Reach < 1e6 && (std::abs(Delta.X) > Reach + 3.0 || std::abs(Delta.Y) > Reach + 3.0))
    {
        return std::nullopt;
    }
    const float Gap = static_cast<float>(Length(Delta) - 2.0);
    if (Gap > static_cast<double>(Radius) + OtherRadius || Gap == 0.0f)
    {
        return std::nullopt;
    }
    const double Scale = (static_cast<double>(Gap) - OtherRadius) / Gap;
    return FVector2{static_cast<float>(Centre.X + Delta.X * Scale), static_cast<float>(Centre.Y + Delta.Y * Scale)};
}

bool IsMovingAway(FVector2 Velocity, FVector2 ContactVector)
{
    const int Moving = FindDirection(Velocity);
    const int Contact = FindDirection(ContactVector);
    return Moving != Contact && Moving != NoDirection && Contact != NoDirection &&
           DirectionDistance(Moving, Contact) >= 7;
}

FVector2 NormalComponent(FVector2 Velocity, FVector2 Normal)
{
    // A zero vector has no angle; its arctangent would be NaN where the
    // product is plainly 0.
    const double Speed = Length(Velocity);
    if (Speed == 0.0 || Length(Normal) == 0.0)
    {
        return {};
    }
    const double NormalAngle = VectorAngle(Normal);
    const double Along = Speed * std::cos(NormalAngle - VectorAngle(Velocity));
    return {static_cast<float>(Along * std::cos(NormalAngle)), static_cast<float>(Along * std::sin(NormalAngle))};
}

void KickAlong(FVector2& Inertia, int Direction, double Scale, float Weight)
{
    if (Weight == 0.0f)
    {
        return;
    }
    const FVector2 Ahead = RotatedDirectionVector(Direction, 0);
    Inertia.X = static_cast<float>(Inertia.X + Ahead.X * Scale / Weight);
    Inertia.Y = static_cast<float>(Inertia.Y + Ahead.Y * Scale / Weight);
}
