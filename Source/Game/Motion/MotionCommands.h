#pragma once

// How held keys and recorded demo flags become the control command of one
// sub-step.

#include "Game/Physics/MotionTypes.h"

#include <cstdint>

struct FSurpriseState;

// The six steering keys, from the actions Forward, Backward, Left, Right,
// StrafeLeft and StrafeRight.
struct FSteeringKeys
{
    bool bForward = false;
    bool bReverse = false;
    bool bTurnLeft = false;
    bool bTurnRight = false;
    bool bStrafeLeft = false;
    bool bStrafeRight = false;
};

FControlCommand MapInputToCommand(const FSteeringKeys& Keys, const FSurpriseState& Surprise, bool bBlocked);
// Drives the engine sound and the panel.
bool IsThrustHeld(const FSteeringKeys& Keys, const FSurpriseState& Surprise, bool bBlocked);
FControlCommand DecodeCommandFlags(uint32_t Flags);
