#pragma once

// The one place where the player's devices become the steering's actions.

#include "Flow/Level/PlayerSteering.h"

class FActionInput;

// Reads the bound actions, the virtual cursor, the sticks and the gamepad's
// activity flag (which it clears) at this moment.
FSteeringActions ReadSteeringActions(const FActionInput& Input, float ViewWidth, uint32_t ClockMs);
