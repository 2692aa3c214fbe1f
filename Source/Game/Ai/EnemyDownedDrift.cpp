#include "Game/Ai/EnemyDownedDrift.h"

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Physics/MotionTypes.h"

#include <cmath>

namespace
{
bool InsideLevel(FVector2 Position, const FLevel& Level)
{
    return Position.X >= 0.0f && Position.X < static_cast<float>(Level.Width) && Position.Y >= 0.0f &&
           Position.Y < static_cast<float>(Level.Height);
}

// A length of 0 (only after billions of turns) counts every coordinate as
// a multiple, so the craft turns instead of dividing by zero.
bool OnMultiple(float Coordinate, uint32_t Length)
{
    return Length == 0 || static_cast<uint64_t>(Coordinate) % Length == 0;
}

// A quarter turn: right, up, left, down on the screen.
FVector2 TurnedVelocity(FVector2 Velocity, float Speed)
{
    if (Velocity.X > 0.0f)
    {
        return {0.0f, -Speed};
    }
    if (Velocity.X < 0.0f)
    {
        return {0.0f, Speed};
    }
    if (Velocity.Y > 0.0f)
    {
        return {Speed, 0.0f};
    }
    if (Velocity.Y < 0.0f)
    {
        return {-Speed, 0.0f};
    }
    return Velocity;
}
} // namespace

void StepDownedDrift(FDownedDrift& Drift, FMotionState& Motion, const FLevel& Level, uint32_t ElapsedMs)
{
    const FVector2 Position = Motion.Position;
    if (InsideLevel(Position, Level) && !OnMultiple(Position.X, Drift.LegLength) &&
        !OnMultiple(Position.Y, Drift.LegLength))
    {
        Motion.Position = {static_cast<float>(static_cast<double>(Position.X) + Drift.Velocity.X),
                           static_cast<float>(static_cast<double>(Position.Y) + Drift.Velocity.Y)};
        Motion.WorldPosition = ScreenToWorld(Motion.Position);
        return;
    }
    Drift.LegLength += 30;
    // 3 pixels per 14 ms.
    const float Speed = static_cast<float>(3.0 / static_cast<float>(14.0 / ElapsedMs));
    Drift.Velocity = TurnedVelocity(Drift.Velocity, Speed);
}
