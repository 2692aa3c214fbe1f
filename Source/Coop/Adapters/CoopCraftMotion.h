#pragma once

// A craft's motion carried over the wire: the fields of its motion state
// that a craft state holds, both ways.

#include "Coop/Messages/CoopMessageTypes.h"
#include "Coop/Session/CraftStateChecks.h"
#include "Core/Vector2.h"

struct FMotionState;
struct FMotionProperties;

bool IsCraftStateFinite(const FCoopCraftState& State);
// What a craft with these properties can reach; the host holds a client's
// state to it.
FCoopCraftLimits CraftLimitsOf(const FMotionProperties& Properties);

// Sets the screen position, keeping the old one as the previous position and
// putting the ground-plane position under it.
void SetMotionScreenPosition(FMotionState& Motion, FVector2 Screen);
// The motion fields of a state; an inactive craft sends none of them.
void CopyMotionToCraftState(const FMotionState* Motion, FCoopCraftState& State);
// Applies a remote craft's motion: the position clamped to the level, the
// direction and headings to their ranges. The touch flag is taken only on a
// client; the host keeps its own.
void ApplyCraftStateToMotion(const FCoopCraftState& State, FVector2 LevelSize, bool bClient, FMotionState& Motion);
