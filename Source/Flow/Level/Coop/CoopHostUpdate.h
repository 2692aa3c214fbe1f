#pragma once

// The host keeps its clients in step: the objects that appeared since the
// last update go out as spawns, and the whole level as a snapshot.

#include "Coop/Messages/CoopMessageTypes.h"

#include <functional>
#include <vector>

struct FLevelState;

// New placed objects since the last call, crafts left out; each is announced
// once.
std::vector<FCoopSpawn> TakeNewSpawns(FLevelState& State);
FCoopSnapshot BuildHostSnapshot(const FLevelState& State);
void SendHostUpdate(FLevelState& State);
// The update bound to one level, made once when the level starts.
std::function<void()> MakeHostUpdateClosure(FLevelState& State);
