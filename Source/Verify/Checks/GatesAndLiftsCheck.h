#pragma once

// Every sensing gate that closes with nobody near opens for a player with its
// key, and every usable lift carries that player off to a level that loads.

#include "Verify/Checks/CheckResults.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class FMessageList;
class FResourceArchive;
struct FLevel;
struct FLiftGate;
struct FMotionProperties;
struct FObject;
struct FPlacedObject;
struct FPlayerState;

// What the lift and gate steps of one level see of its test player.
struct FGateLiftScene
{
    FLevel* Level = nullptr;
    const FPlacedObject* Player = nullptr;
    const FMotionProperties* Props = nullptr;
    uint64_t PlayerIndex = 0;
    FMessageList* Messages = nullptr;
};

// Runs the game's lift and gate update in 14-ms ticks with the player "Jack"
// standing at ScreenX, ScreenY; the 3do-file of the first lift ready to carry
// him off, or nothing within the time limit.
std::optional<std::string> StepGatesAndLifts(const FGateLiftScene& Scene, std::span<FLiftGate> LiftsAndGates,
                                             std::vector<FObject>& Objects, float ScreenX, float ScreenY,
                                             FPlayerState& Player, int32_t LimitMs);

FCheckReport CheckGatesAndLifts(const FResourceArchive& Archive);
