#pragma once

// Reading motion properties from class chains, the initial motion state of a
// placed body, and one complete motion step of a body against the terrain,
// the runtime objects and one player craft.

#include "Game/Physics/MotionTypes.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

class FBodyGrid;
struct FBlock;
struct FLevel;
struct FObject;
struct FPlacedObject;
struct FTerrainCollision;

// Radius 0 gives the default collision radius of 20.
std::expected<FMotionProperties, std::string> ParseMotionProperties(const FBlock& ClassBlock,
                                                                    std::string_view ClassName, int32_t Radius,
                                                                    bool bWeightRequired);
std::expected<float, std::string> ReadRequiredFloat(std::string_view ClassName, const FBlock& Block,
                                                    std::string_view Key);
// The placed object's class with its box size as the radius; the weight is
// required.
std::expected<FMotionProperties, std::string> ParsePlacedMotionProperties(const FPlacedObject& Placed);

FMotionState MakeMotionState(const FPlacedObject& Placed, float InitialThrust);
// Starts with the properties' initial thrust.
FMotionState MakeMotionState(const FPlacedObject& Placed, const FMotionProperties& Props);
// "Inertia", "Thrust" and "Inter-frame" of a block, as saved levels carry a
// moving body's state.
void ApplyMotionOverrides(const FBlock& Block, FMotionState& State);

// One motion step of a body over ElapsedMs (at least 1): turning, moving,
// staying inside the level, the first contact with terrain, an object or the
// player, and the response. Mover is the body's own object, if it is one;
// Player the one player craft it may touch. The object hit, or null.
FObject* StepMotion(FMotionState& State, const FMotionProperties& Props, const FControlCommand& Command,
                    uint32_t ElapsedMs, const FTerrainCollision& Terrain, const FLevel& Level,
                    std::span<FObject> Objects, FObject* Mover, FPlayerContact* Player);
// The same step with the objects' contacts found through a grid over them;
// the mover, when it is one of them, is re-bucketed afterwards.
FObject* StepMotion(FMotionState& State, const FMotionProperties& Props, const FControlCommand& Command,
                    uint32_t ElapsedMs, const FTerrainCollision& Terrain, const FLevel& Level, FBodyGrid& Bodies,
                    FObject* Mover, FPlayerContact* Player);

// What an exchange of momentum along one axis needs besides the two
// velocity components.
struct FMomentumExchange
{
    // Tenths of the two weights and their sum.
    float MoverWeight = 0.0f;
    float OtherWeight = 0.0f;
    double TotalWeight = 0.0;
    const FMotionProperties* MoverProps = nullptr;
    const FObject* Other = nullptr;
};

// Elastic collision of two masses along one axis, scaled by each body's
// elasticity.
void ExchangeMomentum(const FMomentumExchange& Exchange, double MoverVelocity, double OtherVelocity, float& MoverOut,
                      float& OtherOut);

// Thrust eased toward 0 by one step, as when no thrust is commanded.
float ThrustTowardZero(float Thrust, float Step);
