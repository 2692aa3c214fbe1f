/*
 * Turns placed objects into pickup records and answers inventory questions about them. BuildItems
 * tries every placed index through ParseItem. ParseItem keeps only objects of subtype item whose
 * Item block sets Only-for-player, reads their rewards, and adds a key or code entry when the
 * class has a Key block, taking timers and warn settings from the Item block. HasKeyOrCode decides
 * whether an inventory holds a key or a complete code set, and CanTakeAmmo decides whether an ammo
 * pickup fits.
 */
#include "Game/State/Item.h"

#include "Core/Directions.h"
#include "Core/Truncation.h"
#include "Game/Level/Level.h"
#include "Game/Pickups/Surprise.h"
#include "Game/State/ClassKeys.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

#include <algorithm>
#include <cctype>

namespace
{
// A missing or unparsable pair puts the warning at (0, 0).
std::array<int32_t, 2> ReadMessagePosition(const FBlock& ItemBlock)
{
    const std::optional<std::pair<float, float>> Pair = ParseFloatPair(ItemBlock.Get("Warn-message-position"));
    if (!Pair)
    {
        return {0, 0};
    }
    return {TruncateToInt32(Pair->first), TruncateToInt32(Pair->second)};
}

// The placed index and position are kept, so an expired code can later be unmarked in the level.
FInventoryEntry ReadKey(const FPlacedObject& Placed, uint64_t PlacedIndex, const FBlock& KeyBlock,
                        const FBlock& ItemBlock)
{
    FInventoryEntry Entry;
    Entry.Id = ReadBlockInt(&KeyBlock, "Id");
    Entry.bIsCode = ReadBlockFlag(&KeyBlock, "Is-code");
    Entry.CodePartId = ReadBlockInt(&KeyBlock, "Code-part-id");
    Entry.CodePartCount = ReadBlockInt(&KeyBlock, "Code-part-count");
    Entry.CodeString = std::string(KeyBlock.Get("Code-String"));
    Entry.PlacedIndex = PlacedIndex;
    Entry.bHasTimeout = ReadBlockFlag(&ItemBlock, "Has-timeout");
    Entry.Timeout = ReadBlockInt(&ItemBlock, "Timeout");
    Entry.WarnTimeout = ReadBlockInt(&ItemBlock, "Warn-timeout");
    Entry.WarnMessageFormat = std::string(ItemBlock.Get("Warn-message-format"));
    Entry.WarnMessagePosition = ReadMessagePosition(ItemBlock);
    Entry.ReactivateAfter = ReadBlockInt(&ItemBlock, "Reactivate-after");
    Entry.ClassName = Placed.ClassName;
    Entry.Position = {Placed.X, Placed.Y};
    return Entry;
}

uint32_t ReadSurpriseType(const FBlock& ItemBlock)
{
    // The name is lowered before the lookup, so spellings that differ only in case give the same
    // type.
    std::string Name(ItemBlock.Get("Surprise-type"));
    std::transform(Name.begin(), Name.end(), Name.begin(),
                   [](char C) { return static_cast<char>(std::tolower(static_cast<unsigned char>(C))); });
    return FindSurpriseType(Name);
}
} // namespace

std::optional<FItem> ParseItem(const FLevel& Level, uint64_t PlacedIndex)
{
    // An out-of-range index, another subtype, or a missing or unset Only-for-player flag gives no
    // item.
    if (PlacedIndex >= Level.PlacedObjects.size())
    {
        return std::nullopt;
    }
    const FPlacedObject& Placed = Level.PlacedObjects[PlacedIndex];
    if (Placed.SubType != "item")
    {
        return std::nullopt;
    }
    const FBlock* ItemBlock = Placed.Class.FindType("Item");
    if (ItemBlock == nullptr || !ReadBlockFlag(ItemBlock, "Only-for-player"))
    {
        return std::nullopt;
    }
    FItem Item;
    Item.PlacedIndex = PlacedIndex;
    const FVector2 World = ScreenToWorld(FVector2{Placed.X, Placed.Y});
    Item.WorldPosition = {World.X, World.Y};
    // A bounding box of 0 or less falls back to radius 20.
    Item.Radius = Placed.BoundingBoxSize > 0 ? static_cast<float>(Placed.BoundingBoxSize) : 20.0f;
    Item.AddEnergy = ReadBlockFloat(ItemBlock, "Add-NRJ");
    Item.AddShield = ReadBlockFloat(ItemBlock, "Add-Shield");
    Item.AddMoney = ReadBlockFloat(ItemBlock, "Add-Money");
    Item.AmmoType = std::string(ItemBlock->Get("Ammo-Type"));
    Item.AddAmmo = ReadBlockFloat(ItemBlock, "Add-Ammo");
    if (const FBlock* KeyBlock = Placed.Class.FindType("Key"))
    {
        Item.Key = ReadKey(Placed, PlacedIndex, *KeyBlock, *ItemBlock);
    }
    Item.SurpriseType = ReadSurpriseType(*ItemBlock);
    return Item;
}

std::vector<FItem> BuildItems(const FLevel& Level)
{
    std::vector<FItem> Items;
    // Each item keeps its placed index, so the records point back into the level's list.
    for (uint64_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        if (std::optional<FItem> Item = ParseItem(Level, Index))
        {
            Items.push_back(std::move(*Item));
        }
    }
    return Items;
}

bool CanTakeAmmo(const FItem& Item, const FAmmoEntry& Entry)
{
    // Names compare case-insensitively, and the entry must have room: Count 5 of Max 5 refuses the
    // pickup.
    return ToLowerAscii(Entry.Name) == ToLowerAscii(Item.AmmoType) && Entry.Max > Entry.Count;
}

bool HasKeyOrCode(std::span<const FInventoryEntry> Inventory, int32_t Id)
{
    // The last entry with the id decides the kind, and a plain key is enough on its own.
    const auto Last = std::find_if(Inventory.rbegin(), Inventory.rend(),
                                   [Id](const FInventoryEntry& Entry) { return Entry.Id == Id; });
    if (Last == Inventory.rend())
    {
        return false;
    }
    if (!Last->bIsCode)
    {
        return true;
    }
    int32_t PartCount = 0;
    int64_t Found = 0;
    bool bFirstPartSeen = false;
    // For a code, parts with the id are counted from the back, skipping any whose part count
    // differs from the first one met. The set is held when the count equals that part count and
    // part 1 is among them: parts 1, 2 and 3 of count 3 pass, while parts 2 and 3 alone fail.
    for (auto It = Inventory.rbegin(); It != Inventory.rend(); ++It)
    {
        if (!It->bIsCode || It->Id != Id)
        {
            continue;
        }
        if (PartCount == 0)
        {
            PartCount = It->CodePartCount;
        }
        else if (It->CodePartCount != PartCount)
        {
            continue;
        }
        ++Found;
        bFirstPartSeen = bFirstPartSeen || It->CodePartId == 1;
    }
    return bFirstPartSeen && Found == PartCount;
}
