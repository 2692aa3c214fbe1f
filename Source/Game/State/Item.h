#pragma once

// Pickups: energy and shield refills, money, ammunition boxes, keys, code
// parts and surprise boxes. A player takes one by flying over it. Keys and
// code parts go into the inventory that lifts and gates ask for; a timed
// code counts down once complete and its parts go back into the level.
// Items are not runtime objects: a taken item only has its placed object
// marked removed.

#include "Game/State/WorldRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class FMessageList;
struct FLevel;
struct FMotionProperties;
struct FMotionState;
struct FPlacedObject;
struct FPlayerState;
struct FWorld;

struct FItem
{
    uint64_t PlacedIndex = 0;
    // Ground-plane centre of the reach test.
    std::array<float, 2> WorldPosition = {0.0f, 0.0f};
    float Radius = 20.0f;
    float AddEnergy = 0.0f;
    float AddShield = 0.0f;
    float AddMoney = 0.0f;
    // Ammunition class name, as written.
    std::string AmmoType;
    float AddAmmo = 0.0f;
    // The key or code part the item carries.
    std::optional<FInventoryEntry> Key;
    // An ESurpriseType value; 0 none.
    uint32_t SurpriseType = 0;
    // Placed indices of the players that took it.
    std::vector<uint64_t> Takers;
};

std::optional<FItem> ParseItem(const FLevel& Level, uint64_t PlacedIndex);
// In placed-index order.
std::vector<FItem> BuildItems(const FLevel& Level);

// Items the player takes in this step. World is null in the verification
// scenarios (no surprises then); Shared is the first player's state for the
// other co-op players, and receives money, keys and codes.
uint64_t CollectPickups(FMotionState& Motion, const FMotionProperties& Props, FPlayerState& Player,
                        std::vector<FItem>& Items, FLevel& Level, FMessageList& Messages, FWorld* World,
                        uint64_t PlayerId, uint64_t ActivePlayers, FPlayerState* Shared);

bool CanTakeAmmo(const FItem& Item, const FAmmoEntry& Entry);
// Key Id is held, or every part of code Id.
bool HasKeyOrCode(std::span<const FInventoryEntry> Inventory, int32_t Id);

// Rises from the item's place.
void ShowPickupMessage(FMessageList& Messages, const FPlacedObject& Placed, int32_t YOffset, std::string Text,
                       uint32_t Colour);
// Centred near the top of the screen.
void ShowCentredPickupMessage(FMessageList& Messages, std::string Text, uint32_t Colour);

// Counts down the complete timed codes of the player's own inventory, warns,
// and at the end takes them out of the inventory.
void RegenerateCodes(FPlayerState& Player, FLevel& Level, FMessageList& Messages, int32_t ElapsedMs);

struct FCodeRemoval
{
    // Codes whose parts go back into the level.
    std::vector<int32_t> RegenerateIds;
    FLevel& Level;
    // Codes that simply leave the inventory.
    std::vector<int32_t> DropIds;
};

// Keeps the order of the entries that stay; returns the new end.
std::vector<FInventoryEntry>::iterator RemoveRegeneratedCodes(std::vector<FInventoryEntry>::iterator First,
                                                              std::vector<FInventoryEntry>::iterator Last,
                                                              const FCodeRemoval& Removal);
