#pragma once

// The three records of the small physics that drives every moving body:
// properties read once from the body's class, the state that changes every
// sub-step, and the command of one sub-step. Velocities are ground-plane
// units per 14-ms frame; positions are held in level pixels and in the ground
// plane, the ground-plane one being authoritative.

#include "Core/Vector2.h"

#include <array>
#include <cstdint>
#include <optional>

struct FControlCommand;

struct FMotionProperties
{
    float ThrustInitial = 0.0f;
    // Lowest thrust (reverse); also bounds a leftward strafe.
    float ThrustMin = 0.0f;
    // Highest thrust; also bounds a rightward strafe.
    float ThrustMax = 0.0f;
    float Weight = 0.0f;
    // Thrust gained per call while forward thrust is held.
    float AccelerationStep = 0.0f;
    // Thrust lost per call without thrust; three times it in reverse.
    float DecelerationStep = 0.0f;
    // Thrust adds speed only below SpeedMax * 0.1; 0 means never.
    float SpeedMax = 0.0f;
    // Share of the normal velocity a bounce keeps.
    float Elasticity = 0.0f;
    // Applied to carried inertia each call when bUseInertia.
    float Grip = 0.0f;
    // Per axis; an x factor of 0 marks a body that cannot be pushed.
    std::array<float, 2> FrictionFactor = {0.0f, 0.0f};
    // Per axis speed below which the velocity is dropped.
    std::array<float, 2> FrictionThreshold = {0.0f, 0.0f};
    // Milliseconds per heading half-step; 0 disables turning by command.
    int32_t TurnTimeout = 0;
    uint8_t bUseInertia = 0;
    // Walker or spider: thrust is not divided by the weight.
    uint8_t bLegged = 0;
    // Walker, spider or tank: keeps no inertia after a free move.
    uint8_t bHeavy = 0;
    // Terrain queries skip water shapes.
    uint8_t bOverWater = 0;
    // Collision radius.
    float Radius = 0.0f;
};
static_assert(sizeof(FMotionProperties) == 64);

struct FMotionState
{
    // Level pixels.
    FVector2 Position;
    FVector2 PrevPosition;
    // Ground plane; the authoritative position.
    FVector2 WorldPosition;
    // Ground-plane units per 14-ms frame.
    FVector2 Inertia;
    float Thrust = 0.0f;
    // Length of the velocity after friction.
    float InertiaSpeed = 0.0f;
    // 0..23.
    int32_t Direction = 0;
    // Drawn heading in half-steps, 1..48 (2 * Direction + 1 when settled).
    int32_t Heading = 1;
    int32_t TargetHeading = 1;
    // Milliseconds to the next heading step.
    int32_t TurnCountdown = 0;
    // Inertia is carried even without bUseInertia; set by collisions.
    uint8_t bInertiaActive = 0;
    // Level-pixel point of the last strong contact; cleared every step.
    std::optional<FVector2> Contact;
    uint8_t bInvisible = 0;
    uint8_t bTouchAndDestroy = 0;
    // The craft is out of play (downed or dying).
    uint8_t bDisabled = 0;
    // 1000 while forward thrust is commanded, then counted down.
    uint32_t ThrustTimer = 0;

    // Thrust, carried inertia, strafing and friction of one sub-step with
    // the time factor K = 14 / elapsed ms; the ground-plane displacement.
    FVector2 Propel(const FMotionProperties& Props, const FControlCommand& Command, float K);

    // Response to a wall touched at the ground-plane point Contact: 0 pushed
    // straight off from rest, 1 bounced or left alone, 2 moving away.
    int BounceOffWall(const FMotionProperties& Props, const FControlCommand& Command, FVector2 Contact);

    // Angle between Direction and a level-pixel vector, in 15-degree steps.
    float AngleTo(FVector2 ScreenVector) const;
    // 0 no turn, 1 turn left, 2 turn right.
    uint8_t TurnSideTowards(FVector2 ScreenVector, float Tolerance) const;
    // The test that gates impact damage.
    bool IsMoving(const FMotionProperties& Props, FVector2 Displacement) const;
};
static_assert(sizeof(FMotionState) == 80);

struct FControlCommand
{
    // 0 none, 1 left (Direction + 1), 2 right (Direction - 1).
    uint8_t Turn = 0;
    // 0 none, 1 forward, 2 reverse.
    uint8_t Thrust = 0;
    // -2 left, +2 right; analog input may scale it.
    float Strafe = 0.0f;
    // External push added before friction, ground-plane units per frame.
    FVector2 Push;
};
static_assert(sizeof(FControlCommand) == 16);

// The one player craft an object's motion step may touch.
struct FPlayerContact
{
    // The player's ground-plane position.
    float X = 0.0f;
    float Y = 0.0f;
    float Radius = 0.0f;
    // Out: the step ended on contact with the player.
    uint8_t bTouched = 0;
    // Out: contact damage owed to the player, added to.
    float Damage = 0.0f;
    // In: the player destroys what it touches.
    uint8_t bTouchAndDestroy = 0;
    // Out: push on the player from a moving mine, set.
    FVector2 Push;
};
static_assert(sizeof(FPlayerContact) == 32);
