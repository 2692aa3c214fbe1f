/*
 * Works out how a moving body answers a contact: its inertia bounces off a wall, it shares
 * momentum one axis at a time with another body, and it measures or chooses a turn toward a
 * screen-space vector. Angles come from atan of the component ratio, plus pi when X is negative so
 * that the left half-plane is covered. Intermediates are computed in double and narrowed back to
 * float after each step.
 */
#include "Core/Directions.h"
#include "Game/Physics/Motion.h"
#include "Game/Physics/MotionContacts.h"
#include "Game/State/ObjectTypes.h"

#include <algorithm>
#include <cmath>

namespace
{
float Rounded(double Value)
{
    return static_cast<float>(Value);
}

double Length(FVector2 Vector)
{
    return std::sqrt(static_cast<double>(Vector.X) * Vector.X + static_cast<double>(Vector.Y) * Vector.Y);
}

FVector2 ThrustVector(int Direction, float Thrust)
{
    const FVector2 Ahead = RotatedDirectionVector(Direction, 0);
    return {Rounded(static_cast<double>(Ahead.X) * Thrust), Rounded(static_cast<double>(Ahead.Y) * Thrust)};
}

// The single-precision full turn that angles are measured against.
constexpr double FullTurn = static_cast<double>(6.2831855f);
} // namespace

// Returns 2 when the body moves away from the wall and is not bounced, 0 when a standing but
// thrusting body is given a push back off the wall, and 1 in every other case.
int FMotionState::BounceOffWall(const FMotionProperties& Props, const FControlCommand& Command, FVector2 Contact)
{
    FVector2 Velocity = Inertia;
    const FVector2 ToWall{Rounded(static_cast<double>(Contact.X) - WorldPosition.X),
                          Rounded(static_cast<double>(Contact.Y) - WorldPosition.Y)};
    bool bPushing = true;
    // A body whose screen position has not changed since the last step takes its thrust along its
    // heading as its velocity. It counts as pushing only when the command thrusts.
    if (Position == PrevPosition)
    {
        bPushing = Command.Thrust != 0;
        if (bPushing)
        {
            Velocity = ThrustVector(Direction, Thrust);
        }
    }
    // The caller reads 2 as moving away and lets the body take its candidate position.
    if (IsMovingAway(Velocity, ToWall))
    {
        return 2;
    }
    const double WallDistance = Length(ToWall);
    // A contact at the centre itself gives no normal to bounce along.
    if (!bPushing || WallDistance == 0.0)
    {
        return 1;
    }

    double WallAngle = static_cast<float>(std::atan(static_cast<double>(ToWall.Y) / ToWall.X));
    if (ToWall.X < 0.0f)
    {
        WallAngle += MotionPi;
    }

    int Result = 1;
    if (Velocity == FVector2{})
    {
        if (Command.Thrust == 0)
        {
            return 1;
        }
        Result = 0;
        // A standing thrust is pushed straight back from the wall. E.g. ToWall (3,4) at distance 5
        // with Thrust 10 gives Scale 0.1/5*10 = 0.2 and Velocity (-0.6,-0.8).
        const double Scale = 0.1 / WallDistance * Thrust;
        Velocity = {Rounded(-(Scale * ToWall.X)), Rounded(-(Scale * ToWall.Y))};
    }

    // A still body has no angle of motion; its normal speed is plainly 0.
    double Along = 0.0;
    const double Speed = Length(Velocity);
    if (Speed != 0.0)
    {
        double MoveAngle = std::atan(static_cast<double>(Velocity.Y) / Velocity.X);
        if (Velocity.X < 0.0f)
        {
            MoveAngle += MotionPi;
        }
        // Along is the part of the speed that points toward the wall: Speed times the cosine of
        // the angle between the wall direction and the direction of motion.
        Along = Speed * std::cos(WallAngle - MoveAngle);
    }

    // Motion exactly across the wall has no normal part to reflect, so the inertia is replaced by
    // a fixed push built from the direction ring around the wall's direction.
    if (Along == 0.0)
    {
        const int Away = (FindDirection(ToWall) + 3) % 24;
        Inertia = {Rounded(-2.0 * DirectionComponent(Away - 3)), Rounded(-2.0 * DirectionComponent(Away + 3))};
        return Result;
    }
    // The normal part is subtracted twice, which mirrors the velocity across the wall. E.g.
    // velocity (1,0) against a wall along +X has Along 1, so Off is (1,0) and the new velocity is
    // (1-1-1, 0) = (-1,0).
    const float OffX = Rounded(std::cos(WallAngle) * std::fabs(Along));
    const float OffY = Rounded(std::sin(WallAngle) * std::fabs(Along));
    float NewX = Rounded(static_cast<double>(Velocity.X) - OffX - OffX);
    float NewY = Rounded(static_cast<double>(Velocity.Y) - OffY - OffY);
    // Elasticity 1 skips the multiply, so a perfect bounce keeps its exact float values.
    if (Props.Elasticity != 1.0f)
    {
        NewX = Rounded(static_cast<double>(NewX) * Props.Elasticity);
        NewY = Rounded(static_cast<double>(NewY) * Props.Elasticity);
    }
    Inertia = {NewX, NewY};
    return Result;
}

// Handles one axis of an exchange; TotalWeight must be non-zero. Shared is the weighted mean
// velocity and Relative is the velocity difference over the total weight. Each body takes Shared,
// minus (mover) or plus (other) its own elasticity times Relative times the other body's weight.
// E.g. weights 1 and 1, elasticity 1, velocities 4 and 0: Shared 2, Relative 2, mover 2-2 = 0,
// other 2+2 = 4, so the two velocities swap.
void ExchangeMomentum(const FMomentumExchange& Exchange, double MoverVelocity, double OtherVelocity, float& MoverOut,
                      float& OtherOut)
{
    const double W1 = Exchange.MoverWeight;
    const double W2 = Exchange.OtherWeight;
    const float Shared = Rounded((MoverVelocity * W1 + W2 * OtherVelocity) / Exchange.TotalWeight);
    const float Relative = Rounded((MoverVelocity - OtherVelocity) / Exchange.TotalWeight);
    const float MoverElasticity = Exchange.MoverProps->Elasticity;
    const float OtherElasticity = Exchange.Other->Props.Elasticity;
    const double MoverShare = MoverElasticity == 1.0f ? Relative : MoverElasticity * static_cast<double>(Relative);
    const double OtherShare = OtherElasticity == 1.0f ? Relative : OtherElasticity * static_cast<double>(Relative);
    MoverOut = Rounded(Shared - MoverShare * W2);
    OtherOut = Rounded(Shared + OtherShare * W1);
}

// Gives the unsigned angle between the heading and the vector in ring steps, 24 to a full turn.
// E.g. a vector at right angles gives acos(0)*24/2pi = 6. A zero-length vector yields 0.
float FMotionState::AngleTo(FVector2 ScreenVector) const
{
    const FVector2 Toward = ScreenToWorld(ScreenVector);
    const FVector2 Ahead = RotatedDirectionVector(Direction, 0);
    const double Lengths = Length(Ahead) * Length(Toward);
    if (Lengths <= 0.0)
    {
        return 0.0f;
    }
    const double Dot = static_cast<double>(Ahead.X) * Toward.X + static_cast<double>(Ahead.Y) * Toward.Y;
    // The clamp keeps rounding error from pushing acos outside its domain.
    const double Cosine = std::clamp(Dot / Lengths, -1.0, 1.0);
    return Rounded(std::acos(Cosine) * 24.0 / FullTurn);
}

// Returns 0 when no turn is needed: the body is already aimed at the target, a direction is unset,
// or the angle is within Tolerance. Otherwise it returns 1 when the wrapped difference is at most
// 12, the side that StepTurning reaches by raising Direction, and 2 when it is larger.
uint8_t FMotionState::TurnSideTowards(FVector2 ScreenVector, float Tolerance) const
{
    const int Target = FindDirection(ScreenToWorld(ScreenVector));
    if (Target == Direction || Target == NoDirection || Direction == NoDirection)
    {
        return 0;
    }
    if (Tolerance > AngleTo(ScreenVector))
    {
        return 0;
    }
    return WrapDirection(Target - Direction) > 12 ? 2 : 1;
}

// A body counts as moving only with non-zero momentum and a displacement whose X and Y magnitudes
// sum to more than 2. E.g. (1.5,0.4) sums to 1.9, so that body is not moving.
bool FMotionState::IsMoving(const FMotionProperties& Props, FVector2 Displacement) const
{
    return static_cast<double>(InertiaSpeed) * Props.Weight != 0.0 &&
           std::fabs(static_cast<double>(Displacement.X)) + std::fabs(static_cast<double>(Displacement.Y)) > 2.0;
}
