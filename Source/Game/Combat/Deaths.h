#pragma once

// Destroyed objects: the second piece of two-pieces objects, final deaths
// with their drops, generator counts and the last-enemy bonus, explosions
// and rewards.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FMessageList;
struct FBlock;
struct FLevel;
struct FObject;
struct FPlacedObject;
struct FPlayerView;
struct FRandom;
struct FWorld;

// A class to place where a destroyed object lay.
struct FDropRequest
{
    std::string Name;
    // Level pixels.
    float X = 0.0f;
    float Y = 0.0f;
};

struct FDeathsContext
{
    FLevel& Level;
    FWorld& World;
    std::vector<FDropRequest>& Drops;
    std::span<FObject> Objects;
    // Enemies alive before the deaths pass.
    uint32_t& LiveEnemies;
    const FPlayerView* FirstPlayer = nullptr;
    FMessageList& Messages;
};

// Paid once the last enemy of a level is gone.
inline constexpr float LastEnemyBonus = 100000.0f;

// True when the object is to be removed from the runtime objects.
bool OnObjectDestroyed(FDeathsContext& Context, FObject& Object);
void ParseDropList(FRandom& Random, const FPlacedObject& Placed, std::vector<FDropRequest>& Drops);
// "Initial" of the first unnamed child of that keyword in the placed
// object's class; 0 without one.
float FindInitialValue(const FPlacedObject& Placed, std::string_view Keyword);
// The offset of the n-th drop (0-based) of one destroyed object.
std::pair<int32_t, int32_t> DropOffset(uint32_t Index);
