#pragma once

// The co-op state of one running level: the link it talks through, the
// positions that glide towards what the network said, the translation of the
// host's spawned objects, the lift that waits for everybody and the times of
// the last sends. Built fresh for every level; empty without a link.

#include "Coop/Adapters/CoopSmoothing.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class FCoopLink;

struct FCoopLevel
{
    // Null in solo play.
    FCoopLink* Link = nullptr;
    bool bClient = false;
    FSmoothingTable Smoothing;
    // The placed-object count of the level as loaded, before any craft or
    // spawn was added: indices below it are the same on every machine.
    uint64_t FreshCount = 0;
    // Host: placed objects already announced as spawns.
    uint64_t AnnouncedCount = 0;
    // Client: the host's placed index of a spawn to the index here.
    std::unordered_map<uint64_t, uint64_t> SpawnMap;
    // Index into the lift list of the lift that waits for the others.
    std::optional<size_t> LiftWait;
    // Client: who rides each lift, as the host said (lift placed index to the
    // riders' placed indices).
    std::unordered_map<uint64_t, std::vector<uint64_t>> LiftRiders;
    uint32_t LastCraftSendMs = 0;
    uint32_t LastHostUpdateMs = 0;
};
