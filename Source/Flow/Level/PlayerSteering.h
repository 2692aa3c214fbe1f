#pragma once

// How the player's controls steer the local craft in one sub-step, in the
// relative, absolute, mouse and twin-stick modes, and how the co-op dummy
// follows the local craft.

#include "Core/Vector2.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

struct FLevel;
struct FMotionState;
struct FObject;
struct FTerrainCollision;

struct FSteeringInput
{
    bool bForward = false;
    bool bBackward = false;
    bool bTurnLeft = false;
    bool bTurnRight = false;
    bool bStrafeLeft = false;
    bool bStrafeRight = false;
    // The craft's turn timeout is divided by it.
    float TurnFactor = 1.0f;
    float SpeedFactor = 1.0f;
    bool bSpeedFactorSet = false;
};

// What the input devices report at one moment, as the steering reads it.
struct FSteeringActions
{
    bool bForward = false;
    bool bBackward = false;
    bool bLeft = false;
    bool bRight = false;
    bool bStrafeLeft = false;
    bool bStrafeRight = false;
    bool bFire = false;
    // The virtual cursor in logical-screen units.
    std::pair<int32_t, int32_t> Cursor = {0, 0};
    // Any gamepad input since the last read.
    bool bGamepadActivity = false;
    // The left stick when deflected at least 0.2, with its strength 0..1.
    std::optional<FVector2> LeftStick;
    float LeftStickStrength = 0.0f;
    FVector2 RightStick;
    bool bGamepadFire = false;
    // Game clock, ms.
    uint32_t ClockMs = 0;
};

// Kept across frames for the local craft.
struct FSteeringState
{
    std::optional<std::pair<int32_t, int32_t>> LastCursor;
    bool bMouseSteering = false;
    uint32_t LastMouseMoveMs = 0;
    std::optional<std::pair<int32_t, int32_t>> MouseTarget;
    bool bStickSteering = false;
    // Placed index of the enemy the aim assist holds.
    std::optional<uint64_t> AimLock;
};

// What the steering reads besides the devices.
struct FSteeringView
{
    const FMotionState& Craft;
    bool bAbsoluteCommand = false;
    bool bDemo = false;
    double CameraX = 0.0;
    double CameraY = 0.0;
    float ViewWidth = 640.0f;
    const FLevel* Level = nullptr;
    const FTerrainCollision* Terrain = nullptr;
    std::span<const FObject> Objects;
};

FSteeringInput ReadPlayerSteering(FSteeringState& State, const FSteeringActions& Actions, const FSteeringView& View);
// True while the briefing shows, an overlay covers the level or the window
// has no focus.
bool IsSteeringBlocked(bool bBriefingShown, bool bOverlay, bool bFocused);
FSteeringInput FollowerSteering(const FMotionState* Local, const FMotionState& Follower);
float SteeringTurnFactor(const FMotionState& Motion, FVector2 Aim, float Strength);
std::optional<FVector2> FindAimTarget(FSteeringState& State, const FSteeringView& View, FVector2 Aim);
bool IsAimTargetUsable(const FObject& Object, const FSteeringView& View);
