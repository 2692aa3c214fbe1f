#pragma once

// A lift in co-op leaves only when every standing craft is aboard; until
// then it waits and tells everybody so, once per wait.

#include <cstddef>

struct FLevelState;
struct FLevelPlayer;
struct FLiftGate;

bool IsInLift(const FLevelState& State, const FLiftGate& Lift, const FLevelPlayer& Player);
// Every active craft that is neither downed nor dead is inside.
bool AllPlayersInLift(const FLevelState& State, const FLiftGate& Lift);
// The first craft of the queue inside the lift; the local craft when none.
FLevelPlayer& FindPlayerInLift(FLevelState& State, const FLiftGate& Lift);
// No craft stands in the lift that waits (true when none waits).
bool NobodyInWaitingLift(const FLevelState& State);

// At the start of a sub-step's lift work: forgets a wait nobody is in.
void ClearEmptyLiftWait(FLevelState& State);
// A lift is ready to leave: rides it when the crafts allow, else waits.
void DecideLiftRide(FLevelState& State, FLiftGate& Lift);
