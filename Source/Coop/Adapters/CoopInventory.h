#pragma once

// The keys and code parts of the shared inventory, carried in snapshots.

#include "Coop/Messages/CoopMessageTypes.h"

#include <optional>
#include <span>
#include <vector>

struct FInventoryEntry;

FCoopSnapshotItem SnapshotItemOf(const FInventoryEntry& Entry);
// None for an item no level could hold: a number past the signed range, or
// a code part outside 1..its part count, or a code of more parts than a
// snapshot can ever carry (it could never be complete, and its count would
// drive loops over the parts).
std::optional<FInventoryEntry> InventoryEntryOf(const FCoopSnapshotItem& Item);
// The client's inventory from a snapshot: only the sound items.
std::vector<FInventoryEntry> InventoryOf(std::span<const FCoopSnapshotItem> Items);
