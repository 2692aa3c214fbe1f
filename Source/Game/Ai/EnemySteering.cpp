/*
 * Turns the follower's current leg into the mobile part's command for one tick. SteerAlongLeg
 * picks CloseInOnTarget for a seeker on its last leg near the target, and otherwise FollowLeg.
 * FollowLeg advances legs, sets ArriveState and asks for thrust and a sideways push. Turning goes
 * one heading step at a time through TurnHullToward, or through TurnTopToward for the upper piece,
 * each gated by its own countdown. CloseInOnTarget ends in CheckSeekerFire, which sets bFireNow
 * and may cancel thrust. Headings are 1-based on a ring of 24 times HeadingsPerDirection, while
 * directions are 0-based.
 */
#include "Game/Ai/EnemySteering.h"

#include "Core/Directions.h"
#include "Core/Truncation.h"
#include "Game/Ai/EnemyFiring.h"
#include "Game/Ai/EnemyRoutes.h"
#include "Game/Ai/EnemyTimers.h"
#include "Game/Combat/Weapons.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"

#include <algorithm>
#include <cmath>

namespace
{
int32_t HeadingsPer(const FMobilePart& Mobile)
{
    // A zero or negative count falls back to 1, so the heading arithmetic never divides by zero.
    return Mobile.HeadingsPerDirection > 0 ? Mobile.HeadingsPerDirection : 1;
}

// The upper piece keeps its angle to the hull while the hull turns.
int32_t TurnWithHull(int32_t TopHeading, int32_t HullStep, int32_t Ring)
{
    // Shifts a 1-based heading by the hull's step and wraps it into 1..Ring. With Ring 24,
    // TopHeading 24 and step 2 the result is 2, and TopHeading 1 with step -1 gives 24; the added
    // Ring keeps a negative remainder from going below 1.
    return (Ring + (TopHeading + HullStep - 1) % Ring) % Ring + 1;
}

// A vehicle that cannot turn on the spot must not drive off while the goal
// lies more than one direction step away from the way it faces.
bool FacesAway(int32_t Wanted, int32_t Ahead)
{
    return Wanted != Ahead && Wanted != NoDirection && DirectionDistance(Wanted, Ahead) > 1;
}

FVector2 Difference(FVector2 A, FVector2 B)
{
    return {A.X - B.X, A.Y - B.Y};
}

float SquaredLength(FVector2 V)
{
    // Summed in double before narrowing, as SetLeg does for LegLengthSq.
    return static_cast<float>(static_cast<double>(V.Y) * V.Y + static_cast<double>(V.X) * V.X);
}

// A hundredth of the way to the nearest point of the leg's line, taken
// through the screen projection and back.
FVector2 SidewaysCorrection(FVector2 WorldPosition, const FRouteFollower& Follower)
{
    const FVector2 V = Follower.LegVector;
    // Dot / LegLengthSq is the fraction of the leg covered, and the square root of its square
    // drops the sign. Example: leg (10, 0) from (0, 0) and position (4, 3) give Along 0.4 and C
    // (0, -3).
    const FVector2 P = Difference(WorldPosition, Follower.LegStart);
    const float Dot = P.Y * V.Y + P.X * V.X;
    const float Along = std::sqrt(Dot * Dot / Follower.LegLengthSq / Follower.LegLengthSq);
    const FVector2 C{Along * V.X - P.X, Along * V.Y - P.Y};
    const float A = (C.Y + C.X) * 0.004472136f;
    const float B = (C.X - C.Y) * 0.008944272f;
    const double U = A / 32.0;
    const double W = B / 64.0;
    constexpr double Scale = 35.7770881652832;
    return {static_cast<float>((U + W) * Scale), static_cast<float>((U - W) * Scale)};
}

void CheckSeekerFire(FWorld& WorldState, FObject& Object, const FRouteFollower& Follower, FSeekerPart& Seeker,
                     const FMotionState& Target)
{
    FMobilePart& Mobile = *Object.Mobile;
    // Firing is considered only on the last leg, whose end CloseInOnTarget has just set to the
    // target.
    if (!IsOnLastLeg(Seeker.Follower))
    {
        return;
    }
    const int32_t Aim = AimDirection(Object);
    // Without a WeaponClass, no range check is made, bInRange stays false and the fire slope is
    // not updated.
    const FWeaponClass* Class = Seeker.WeaponClass ? FindWeaponClass(WorldState, *Seeker.WeaponClass) : nullptr;
    bool bInRange = false;
    if (Aim != Follower.LegDirection)
    {
        // The aim is not yet along the leg. A one-piece vehicle that cannot turn on the spot keeps
        // thrust 1 in ArriveState 5 or 7, because TurnHullToward does nothing for it below speed
        // 1.
        if (!Mobile.bTwoPieces && (Follower.ArriveState & 4) != 0 && !Mobile.bCanTurnOnPlace)
        {
            Mobile.Command.Thrust = 1;
        }
    }
    else if (Class != nullptr)
    {
        const uint32_t Range = static_cast<uint32_t>(TruncateToInt32(Class->FireRange));
        const FVector2 ToTarget = Difference(Target.WorldPosition, Object.Motion.WorldPosition);
        // Both sides are compared as unsigned squares: FireRange 100 allows a squared distance of
        // up to 10000.
        bInRange = TruncateToUInt32(SquaredLength(ToTarget)) <= Range * Range;
        if (bInRange)
        {
            const FWeaponClass* Named = FindWeaponClass(WorldState, Seeker.Weapon.ClassIndex);
            const bool bReady = Named != nullptr && WeaponMayFire(WorldState, Seeker.Weapon, *Named);
            // Fires only when the weapon may fire, the hull has finished turning, and the target
            // lies in the aim direction.
            Mobile.bFireNow =
                bReady && Object.Motion.TargetHeading == Object.Motion.Heading && FindDirection(ToTarget) == Aim;
        }
    }
    if (Object.bVisibleWhenFiring)
    {
        // Such an object shows itself only while its target is in range.
        Object.bInvisible = !bInRange;
    }
    if (Class != nullptr)
    {
        UpdateFireSlope(Seeker.Weapon, *Class, bInRange);
    }
    // The seeker stops closing in while it can shoot.
    if (bInRange && Mobile.Command.Thrust == 1)
    {
        Mobile.Command.Thrust = 0;
    }
}

// Near the target on the last leg: slow down, face it and maybe fire. False
// when the target is not near enough and the leg is followed as usual.
bool CloseInOnTarget(FWorld* WorldState, FObject& Object, FRouteFollower& Follower, FSeekerPart* Seeker,
                     const FMotionState& Target, int32_t ElapsedMs, bool bAim, int32_t Ahead, float Arrive)
{
    FMobilePart& Mobile = *Object.Mobile;
    const FVector2 Delta = Difference(Target.WorldPosition, Object.Motion.WorldPosition);
    // A vehicle that cannot turn on the spot and faces away does not close in; the leg is followed
    // as usual instead.
    if (bAim && FacesAway(DirectionOfScreenVector(Delta), Ahead))
    {
        return false;
    }
    const float Distance = SquaredLength(Delta);
    // Arrive is squared, so 0.25 of it is half the arrive distance. With ArriveDistance 40, being
    // within 20 gives state 7 and within 40 gives state 5.
    if (0.25f * Arrive >= Distance)
    {
        Follower.ArriveState = 7;
    }
    else if (Arrive >= Distance)
    {
        Follower.ArriveState = 5;
    }
    else
    {
        return false;
    }
    // A two-pieces vehicle turns only its upper piece toward the leg; others turn the hull without
    // carrying any upper piece along.
    if (Mobile.bTwoPieces)
    {
        TurnTopToward(Object, Follower.LegDirection, ElapsedMs);
    }
    else
    {
        TurnHullToward(Object, Follower.LegDirection, ElapsedMs, false);
    }
    if (Follower.ArriveState == 7)
    {
        // Within half the arrive distance the command becomes 2, inertia stops, and any positive
        // thrust is cut to 0.
        Mobile.Command.Thrust = 2;
        Object.Motion.bInertiaActive = 0;
        Object.Motion.Thrust = std::min(Object.Motion.Thrust, 0.0f);
    }
    // The leg is re-aimed from its start to where the target is now, so the fire check and the
    // next tick's turn use the new LegDirection.
    SetLeg(Follower, Follower.LegStart, Target.WorldPosition);
    // Wanderers pass null for both, so only a seeker's call reaches the fire check.
    if (WorldState != nullptr && Seeker != nullptr)
    {
        CheckSeekerFire(*WorldState, Object, Follower, *Seeker, Target);
    }
    return true;
}

void FollowLeg(FObject& Object, FRouteFollower& Follower, int32_t ElapsedMs, bool bAim, int32_t Ahead, float Arrive)
{
    FMobilePart& Mobile = *Object.Mobile;
    const FVector2 Delta = Difference(Follower.LegEnd, Object.Motion.WorldPosition);
    const float Distance = SquaredLength(Delta);
    bool bGoOn = true;
    if (!IsOnLastLeg(Follower))
    {
        // Before the last leg, a squared distance under 64 (within 8 units) counts as reached and
        // the next leg is taken; bGoOn turns false only if that AdvanceLeg fails.
        Follower.ArriveState = Distance < 64.0f ? 1 : 0;
        bGoOn = Distance >= 64.0f || AdvanceLeg(Follower);
    }
    else if (bAim && FacesAway(DirectionOfScreenVector(Delta), Ahead))
    {
        Follower.ArriveState = 0;
    }
    else if (Distance <= 0.5625f * Arrive)
    {
        Follower.ArriveState = 3;
        bGoOn = AdvanceLeg(Follower);
    }
    else if (Distance < Arrive)
    {
        Follower.ArriveState = 1;
        bGoOn = AdvanceLeg(Follower);
    }
    else
    {
        Follower.ArriveState = 0;
    }
    // The hull turns on every tick, with the upper piece carried along.
    TurnHullToward(Object, Follower.LegDirection, ElapsedMs, true);
    Mobile.Command.Push = SidewaysCorrection(Object.Motion.WorldPosition, Follower);
    // A spider walks only along the axes.
    if (bGoOn && (!Mobile.bSpider || (Object.Motion.Heading - 1) % 6 == 0))
    {
        Mobile.Command.Thrust = 1;
    }
}
} // namespace

void TurnHullToward(FObject& Object, int32_t Direction, int32_t ElapsedMs, bool bTopFollows)
{
    FMobilePart& Mobile = *Object.Mobile;
    FMotionState& Motion = Object.Motion;
    if (!Mobile.bCanTurnOnPlace)
    {
        // A vehicle that cannot turn on the spot must move at speed 1 or more to turn at all.
        if (Motion.InertiaSpeed < 1.0f)
        {
            return;
        }
        // The faster the vehicle, the quicker it turns.
        if (Mobile.TurnTimeout != 0)
        {
            // Example: speed 3 of SpeedMax 4 with TurnTimeout 400 gives 0.25 * 400 = 100 ms per
            // step, and the running countdown is cut to that at once.
            const double Slowness = 1.0 - static_cast<double>(Motion.InertiaSpeed) / Object.Props.SpeedMax;
            Object.Props.TurnTimeout = TruncateToInt32(Slowness * Mobile.TurnTimeout);
            Motion.TurnCountdown = std::min(Object.Props.TurnTimeout, Motion.TurnCountdown);
        }
    }
    if (Mobile.bSpider)
    {
        // Snaps a spider's direction to the nearest multiple of 6, wrapping 21..23 to 0: 4 becomes
        // 6, 2 becomes 0 and 22 becomes 0.
        Direction = ((Direction + 3) / 6) * 6 - ((Direction + 3) / 24) * 24;
    }
    const int32_t PerDirection = HeadingsPer(Mobile);
    const int32_t Ring = 24 * PerDirection;
    const int32_t Wanted = PerDirection * Direction + 1;
    if (Wanted != Motion.Heading)
    {
        // Set even when the turn countdown then blocks the step.
        Mobile.bHeadingChanged = 1;
    }
    Motion.TurnCountdown = WrappingSub(Motion.TurnCountdown, ElapsedMs);
    if (Motion.TurnCountdown > 0)
    {
        return;
    }
    // The countdown restarts from TurnTimeout plus any overshoot, floored at 0.
    Motion.TurnCountdown = std::max(0, WrappingAdd(Motion.TurnCountdown, Object.Props.TurnTimeout));
    Motion.TargetHeading = Wanted;
    const int32_t Before = Motion.Heading;
    const int32_t After = StepTowardOnRing(Before, Wanted, Ring);
    // Direction is derived back from the new heading; for a spider it is rounded down to its axis.
    Motion.Direction = Mobile.bSpider ? ((After - 1) / 6) * 6 : (After - 1) / PerDirection;
    Motion.Heading = After;
    if (bTopFollows && Mobile.bTwoPieces)
    {
        Mobile.TopHeading = TurnWithHull(Mobile.TopHeading, After - Before, Ring);
        Mobile.TopTargetHeading = TurnWithHull(Mobile.TopTargetHeading, After - Before, Ring);
    }
}

void TurnTopToward(FObject& Object, int32_t Direction, int32_t ElapsedMs)
{
    FMobilePart& Mobile = *Object.Mobile;
    Mobile.TopTurnCountdown = WrappingSub(Mobile.TopTurnCountdown, ElapsedMs);
    if (Mobile.TopTurnCountdown > 0)
    {
        return;
    }
    // Same countdown scheme as the hull, with the turret's own timeout.
    Mobile.TopTurnCountdown = std::max(0, WrappingAdd(Mobile.TopTurnCountdown, Mobile.TurretTurnTimeout));
    const int32_t PerDirection = HeadingsPer(Mobile);
    const int32_t Wanted = Direction * PerDirection + 1;
    Mobile.TopTargetHeading = Wanted;
    Mobile.TopHeading = StepTowardOnRing(Mobile.TopHeading, Wanted, 24 * PerDirection);
}

int32_t AimDirection(const FObject& Object)
{
    const FMobilePart& Mobile = *Object.Mobile;
    // The upper piece's 1-based heading is turned back into a 0-based direction: with 2 headings
    // per direction, TopHeading 9 gives direction 4.
    return Mobile.bTwoPieces ? (Mobile.TopHeading - 1) / HeadingsPer(Mobile) : Object.Motion.Direction;
}

void SteerAlongLeg(FWorld* WorldState, FObject& Object, FRouteFollower& Follower, FSeekerPart* Seeker,
                   const FMotionState* Target, int32_t ElapsedMs)
{
    // Only a vehicle that has a target and cannot turn on the spot is held back by FacesAway.
    const bool bAim = Target != nullptr && !Object.Mobile->bCanTurnOnPlace;
    // The hull's direction is moved 3 steps round the 24-ring before it is compared with
    // DirectionOfScreenVector results; 22 gives 1.
    const int32_t Ahead = (Object.Motion.Direction + 3) % 24;
    const uint32_t ArriveDistance = static_cast<uint32_t>(Follower.ArriveDistance);
    // Squared as unsigned to match the squared distances it is compared with: 40 gives 1600.
    const float Arrive = static_cast<float>(ArriveDistance * ArriveDistance);
    // When CloseInOnTarget returns false, the leg is still followed this tick.
    if (Target != nullptr && IsOnLastLeg(Follower) &&
        CloseInOnTarget(WorldState, Object, Follower, Seeker, *Target, ElapsedMs, bAim, Ahead, Arrive))
    {
        return;
    }
    FollowLeg(Object, Follower, ElapsedMs, bAim, Ahead, Arrive);
}
