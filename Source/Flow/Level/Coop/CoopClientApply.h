#pragma once

// A client's level following its host: the objects the host spawned, and
// the host's snapshot of crafts, objects, removals and lift riders.

#include "Coop/Messages/CoopMessageTypes.h"

#include <cstdint>
#include <optional>
#include <span>

struct FLevelState;

void ApplyHostSpawns(FLevelState& State, std::span<const FCoopSpawn> Spawns);
void ApplySnapshot(FLevelState& State, const FCoopSnapshot& Snapshot);
// The placed index here of a placed index in the host's numbering; none for
// a spawn this level never made.
std::optional<uint64_t> TranslateHostIndex(const FLevelState& State, uint64_t HostIndex);
