/*
 * Converts inventory entries to snapshot items and back. Outgoing fields are cast to unsigned;
 * incoming items are checked by InventoryEntryOf, and InventoryOf keeps those that pass in their
 * order and drops the rest.
 */
#include "Coop/Adapters/CoopInventory.h"

#include "Game/State/WorldRecords.h"

#include <cstdint>

namespace
{
bool FitsSigned(uint32_t Value)
{
    // True for 0 to 2147483647, the values the later casts to int32_t keep unchanged.
    return Value <= static_cast<uint32_t>(INT32_MAX);
}
} // namespace

FCoopSnapshotItem SnapshotItemOf(const FInventoryEntry& Entry)
{
    // A negative id or part number is cast to a large unsigned value, such as -1 to 4294967295,
    // which InventoryEntryOf then refuses.
    return {static_cast<uint32_t>(Entry.Id), Entry.bIsCode, static_cast<uint32_t>(Entry.CodePartId),
            static_cast<uint32_t>(Entry.CodePartCount), Entry.CodeString};
}

std::optional<FInventoryEntry> InventoryEntryOf(const FCoopSnapshotItem& Item)
{
    if (!FitsSigned(Item.Id) || !FitsSigned(Item.CodePartId) || !FitsSigned(Item.CodePartCount))
    {
        return std::nullopt;
    }
    // Part numbers are checked only for codes: part 3 of 2 or part 0 is refused, while a non-code
    // item keeps any value in the signed range.
    if (Item.bIsCode &&
        (Item.CodePartCount > CoopListLimit || Item.CodePartId < 1 || Item.CodePartId > Item.CodePartCount))
    {
        return std::nullopt;
    }
    FInventoryEntry Entry;
    Entry.Id = static_cast<int32_t>(Item.Id);
    Entry.bIsCode = Item.bIsCode;
    Entry.CodePartId = static_cast<int32_t>(Item.CodePartId);
    Entry.CodePartCount = static_cast<int32_t>(Item.CodePartCount);
    Entry.CodeString = Item.CodeString;
    return Entry;
}

std::vector<FInventoryEntry> InventoryOf(std::span<const FCoopSnapshotItem> Items)
{
    std::vector<FInventoryEntry> Inventory;
    for (const FCoopSnapshotItem& Item : Items)
    {
        if (auto Entry = InventoryEntryOf(Item))
        {
            Inventory.push_back(std::move(*Entry));
        }
    }
    return Inventory;
}
