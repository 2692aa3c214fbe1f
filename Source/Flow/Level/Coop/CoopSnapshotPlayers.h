#pragma once

// The crafts of a host's snapshot on a client: crafts that appeared are
// added, crafts that left are removed, every other craft follows the host,
// and the client's own craft takes only what the host decides for it.

#include "Coop/Messages/CoopMessageTypes.h"

#include <span>

struct FLevelState;

void ApplySnapshotPlayers(FLevelState& State, std::span<const FCoopSnapshotPlayer> Entries);
