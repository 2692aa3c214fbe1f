#pragma once

// One sub-step of the world around one player craft: the world's step
// operations in the order the level step calls them. The craft's own motion
// is the caller's (steering and a motion step, or a script) before each
// sub-step; riding a boarded lift is the level step's.

#include "Game/Level/Level.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/Messages/Messages.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/Item.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/Terrain/TerrainCollision.h"

#include <cstdint>
#include <vector>

struct FWorldStep
{
    FLevel& Level;
    const FTerrainCollision& Collision;
    FWorld& World;
    std::vector<FObject>& Objects;
    std::vector<FLiftGate>& LiftsAndGates;
    std::vector<FItem>& Items;
    FMotionState& PlayerMotion;
    FMotionProperties& PlayerProps;
    FPlayerState& Player;
    uint64_t PlayerPlacedIndex = 0;
    FMessageList& Messages;

    // Out: what the sub-steps did.
    uint64_t Pickups = 0;
    // The lift a player boarded, if any; the level step would ride it.
    const FLiftGate* BoardedLift = nullptr;

    void SubStep(int32_t ElapsedMs);
};
