#pragma once

// With several crafts in play a craft whose energy runs out goes down
// instead of being destroyed: a teammate staying close brings it back, else
// it respawns after a while; when nobody is left standing every downed craft
// is destroyed. Only the host (or a solo game) runs these rules.

#include <cstdint>

struct FLevelState;
struct FLevelPlayer;

inline constexpr int32_t DownedCountdownMs = 30000;
inline constexpr int32_t ReviveTimeMs = 2000;
inline constexpr float TeammateReach = 100.0f;

bool IsTeammateNear(const FLevelState& State, const FLevelPlayer& Downed);
// No active craft is neither downed nor dead.
bool NobodyStanding(const FLevelState& State);
bool AnyoneDowned(const FLevelState& State);

// Puts the craft down when its energy ran out and others play with it; true
// when it is (or already was) down.
bool PutDownWhenOut(FLevelState& State, FLevelPlayer& Player);
// The wipe, revive and respawn of one sub-step of Ms.
void StepDownedPlayers(FLevelState& State, uint32_t Ms);
