/*
 * Hands out the contents of the items a player's craft touches, and shows the floating notes that
 * announce them. CollectPickups walks the item list and skips items whose placed object is gone,
 * out of reach or already taken by this player. For each remaining item it runs the give steps in
 * a fixed order: energy, money, shield, ammunition, key. A shared tally records which notes were
 * shown, so later notes stack upward, and whether anything was given. Money and keys go to the
 * shared state when one is passed and everything else goes to the player, while a surprise box is
 * taken through StartSurprise instead.
 */
#include "Game/State/Item.h"

#include "Core/Truncation.h"
#include "Game/Level/Level.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/Pickups/Surprise.h"
#include "Game/State/ItemMessage.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Resources/Text/TextFormat.h"
#include "Resources/Text/TextHelpers.h"
#include "Services/ProcessGlobals.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint8_t CodeVoice = 0;
constexpr uint8_t KeyVoice = 1;

// What one pickup gave, for the message offsets and the taking.
struct FPickupTally
{
    // Set by the energy or money note so that the shield note and the ammo note move up 20 to
    // clear it.
    bool bEnergyOrMoneyShown = false;
    bool bShieldShown = false;
    // The Y offset the shield note used; the ammo note goes a further 20 above it.
    int32_t ShieldOffset = 0;
    bool bGave = false;
};

// The gap is the centre distance less 2. For example, centres 9 apart give a gap of 7, which is in
// reach with radii 3 and 4 because 7 is not above 7.
bool IsWithinReach(const FItem& Item, const FMotionState& Motion, const FMotionProperties& Props)
{
    const double DeltaX = static_cast<double>(Item.WorldPosition[0]) - Motion.WorldPosition.X;
    const double DeltaY = static_cast<double>(Item.WorldPosition[1]) - Motion.WorldPosition.Y;
    const float Gap = static_cast<float>(std::sqrt(DeltaX * DeltaX + DeltaY * DeltaY) - 2.0);
    if (static_cast<double>(Gap) > static_cast<double>(Item.Radius) + static_cast<double>(Props.Radius))
    {
        return false;
    }
    // A gap of exactly zero, which happens when the centres are 2 apart, counts as out of reach.
    return Gap != 0.0f;
}

bool IsPerPlayerItem(const FItem& Item, uint64_t ActivePlayers)
{
    // With more than one active player, an item without a key or surprise that gives energy,
    // shield or ammo can be taken once by each player. An item giving money alone is never
    // per-player.
    return ActivePlayers > 1 && !Item.Key && Item.SurpriseType == 0 &&
           (Item.AddEnergy != 0.0f || Item.AddShield != 0.0f || Item.AddAmmo != 0.0f);
}

void GiveEnergy(const FItem& Item, const FPlacedObject& Placed, FPlayerState& Player, FMessageList& Messages,
                FPickupTally& Tally)
{
    // Refused at 95% of the maximum or above. With a maximum of 100, energy 95 takes nothing,
    // while energy 94 with +20 ends at 100.
    if (Item.AddEnergy == 0.0f || !(Player.Energy < 0.95 * Player.EnergyMax))
    {
        return;
    }
    Player.Energy = std::min(Player.Energy + Item.AddEnergy, Player.EnergyMax);
    ShowPickupMessage(Messages, Placed, 0, FormatText("Energy +%d", {TruncateToInt32(Item.AddEnergy)}), 0x80FF20);
    Tally.bEnergyOrMoneyShown = true;
    Tally.bGave = true;
}

void GiveMoney(const FItem& Item, const FPlacedObject& Placed, FPlayerState& Shared, FMessageList& Messages,
               FPickupTally& Tally)
{
    // Given only while the item has no takers. The taker is recorded after all give steps, so on a
    // per-player item only the first player to take it gets the money.
    if (Item.AddMoney == 0.0f || !Item.Takers.empty())
    {
        return;
    }
    Shared.Cash += Item.AddMoney;
    Shared.MoneyEarned += Item.AddMoney;
    ShowPickupMessage(Messages, Placed, 0, FormatText("Money +%d", {TruncateToInt32(Item.AddMoney)}), 0xFFC040);
    static constexpr uint8_t MoneyVoices[] = {36, 40, 41, 43, 45, 46};
    // The low four bits of the world clock give 0..15, so only 6 of the 16 values play a voice.
    const uint32_t Pick = gWorldTimeMs & 15;
    if (Pick < 6)
    {
        PlayWorldVoice(MoneyVoices[Pick], 0, 1000, 0, gVoiceCapture);
    }
    Tally.bEnergyOrMoneyShown = true;
    Tally.bGave = true;
}

void GiveShield(const FItem& Item, const FPlacedObject& Placed, FPlayerState& Player, FMessageList& Messages,
                FPickupTally& Tally)
{
    if (Item.AddShield == 0.0f || !(Player.Shield < Player.ShieldMax))
    {
        return;
    }
    // The shield note is raised by 20 when an energy or money note was already shown.
    Tally.ShieldOffset = Tally.bEnergyOrMoneyShown ? -20 : 0;
    Player.Shield = std::min(Player.Shield + Item.AddShield, Player.ShieldMax);
    ShowPickupMessage(Messages, Placed, Tally.ShieldOffset, FormatText("Shield +%d", {TruncateToInt32(Item.AddShield)}),
                      0xFF4020);
    Tally.bShieldShown = true;
    Tally.bGave = true;
}

// With a world, only ammunition that some slot weapon fires is taken.
bool FitsASlotWeapon(const FWorld& World, const std::string& AmmoType)
{
    const std::string Name = ToLowerAscii(AmmoType);
    for (uint64_t ClassIndex : World.SlotWeapons)
    {
        if (ClassIndex >= World.WeaponClasses.size())
        {
            continue;
        }
        const std::vector<std::string>& Names = World.WeaponClasses[ClassIndex].AmmoNames;
        if (std::find(Names.begin(), Names.end(), Name) != Names.end())
        {
            return true;
        }
    }
    return false;
}

void GiveAmmo(const FItem& Item, const FPlacedObject& Placed, FPlayerState& Player, const FWorld* World,
              FMessageList& Messages, FPickupTally& Tally)
{
    if (Item.AmmoType.empty() || Item.AddAmmo == 0.0f)
    {
        return;
    }
    // Without a world the ammo type is not checked against the weapons. During the reload-weapons
    // bonus ammo is refused, because RestoreAmmo would overwrite any count taken meanwhile.
    if ((World != nullptr && !FitsASlotWeapon(*World, Item.AmmoType)) ||
        Player.Surprise.CurrentType == SurpriseReloadWeapons)
    {
        return;
    }
    // The first entry CanTakeAmmo accepts gets the ammo. With no such entry nothing is added and
    // no note is shown.
    const auto Entry = std::find_if(Player.Ammo.begin(), Player.Ammo.end(),
                                    [&Item](const FAmmoEntry& Candidate) { return CanTakeAmmo(Item, Candidate); });
    if (Entry == Player.Ammo.end())
    {
        return;
    }
    Entry->Count = std::min(Entry->Count + Item.AddAmmo, Entry->Max);
    const bool bAnyShown = Tally.bEnergyOrMoneyShown || Tally.bShieldShown;
    // The ammo note goes 20 above the highest note shown. Energy plus shield puts the shield at
    // -20 and the ammo at -40, and energy alone puts the ammo at -20.
    const int32_t Offset = (Tally.bShieldShown ? Tally.ShieldOffset : 0) - (bAnyShown ? 20 : 0);
    ShowPickupMessage(Messages, Placed, Offset, Item.AmmoType + " +" + std::to_string(TruncateToInt32(Item.AddAmmo)),
                      0xFFFFFF);
    Tally.bGave = true;
}

void GiveKey(const FItem& Item, FPlayerState& Shared, FMessageList& Messages, FPickupTally& Tally)
{
    if (!Item.Key)
    {
        return;
    }
    const FInventoryEntry& Key = *Item.Key;
    // The key is added and counts as given even when its Id is 0; such a key simply gets no note
    // or voice.
    Shared.Inventory.push_back(Key);
    Tally.bGave = true;
    if (Key.Id == 0)
    {
        return;
    }
    std::string Text;
    // For a code part, the check runs after the push, so the part just taken counts toward
    // completion.
    if (!Key.bIsCode)
    {
        Text = FormatText("Key #%d !", {Key.Id});
    }
    else if (HasKeyOrCode(Shared.Inventory, Key.Id))
    {
        Text = FormatText("Code #%d complete !", {Key.Id});
    }
    else
    {
        Text = FormatText("Code #%d : part %d !", {Key.Id, Key.CodePartId});
    }
    ShowCentredPickupMessage(Messages, std::move(Text), 0x00FF00);
    PlayWorldVoice(Key.bIsCode ? CodeVoice : KeyVoice, 0, 1000, 0, gVoiceCapture);
}

// A surprise box is taken only while no surprise is queued or running.
bool TakeSurprise(const FItem& Item, const FPlacedObject& Placed, FPlayerState& Player, FWorld* World,
                  FMessageList& Messages)
{
    // Refused without a world, or while any surprise is still in the player's active list.
    if (World == nullptr || !Player.Surprise.Active.empty())
    {
        return false;
    }
    StartSurprise(*World, Player, Item.SurpriseType, Messages);
    // StartSurprise inserts its entry at the front, so the front entry is the new one; it is
    // tagged with the box's class and position.
    FActiveSurprise& Entry = Player.Surprise.Active.front();
    Entry.ItemClassName = Placed.ClassName;
    Entry.ItemPosition = {Placed.X, Placed.Y};
    return true;
}

} // namespace

void ShowPickupMessage(FMessageList& Messages, const FPlacedObject& Placed, int32_t YOffset, std::string Text,
                       uint32_t Colour)
{
    // The note starts 32 pixels left of the item, at the given Y offset, and lives 2000 ms.
    FMessage Message = MakeNoteMessage(std::move(Text), static_cast<float>(TruncateToInt64(Placed.X) - 32),
                                       static_cast<float>(TruncateToInt64(Placed.Y) + YOffset), 2000, true, Colour);
    // The note drifts upward while its text types out.
    Message.VelY = -1.0f;
    Message.bTypewriter = true;
    Messages.Add(std::move(Message), MessageAddReplace);
}

void ShowCentredPickupMessage(FMessageList& Messages, std::string Text, uint32_t Colour)
{
    // The note is centred with an X adjustment of -100 at height 140.
    Messages.Add(MakeNoteMessage(std::move(Text), CentredX(Messages, -100), 140.0f, 2000, false, Colour),
                 MessageAddReplace);
}

uint64_t CollectPickups(FMotionState& Motion, const FMotionProperties& Props, FPlayerState& Player,
                        std::vector<FItem>& Items, FLevel& Level, FMessageList& Messages, FWorld* World,
                        uint64_t PlayerId, uint64_t ActivePlayers, FPlayerState* Shared)
{
    // Without a shared state, money and keys go to the player.
    FPlayerState& SharedState = Shared != nullptr ? *Shared : Player;
    uint64_t Taken = 0;
    for (FItem& Item : Items)
    {
        // Items whose placed index is outside the level's placed objects are skipped.
        if (Item.PlacedIndex >= Level.PlacedObjects.size())
        {
            continue;
        }
        FPlacedObject& Placed = Level.PlacedObjects[Item.PlacedIndex];
        if (Placed.bRemoved || !IsWithinReach(Item, Motion, Props))
        {
            continue;
        }
        const bool bPerPlayer = IsPerPlayerItem(Item, ActivePlayers);
        // This player already took its share of a per-player item.
        if (bPerPlayer && std::find(Item.Takers.begin(), Item.Takers.end(), PlayerId) != Item.Takers.end())
        {
            continue;
        }
        FPickupTally Tally;
        GiveEnergy(Item, Placed, Player, Messages, Tally);
        GiveMoney(Item, Placed, SharedState, Messages, Tally);
        GiveShield(Item, Placed, Player, Messages, Tally);
        GiveAmmo(Item, Placed, Player, World, Messages, Tally);
        GiveKey(Item, SharedState, Messages, Tally);
        // For a surprise box, only the result of TakeSurprise decides. Anything the give steps
        // handed out stays given even when the box is refused and left in place.
        const bool bTaken = Item.SurpriseType != 0 ? TakeSurprise(Item, Placed, Player, World, Messages) : Tally.bGave;
        if (!bTaken)
        {
            continue;
        }
        Item.Takers.push_back(PlayerId);
        // A per-player item stays until every active player has taken it. With 3 players it is
        // removed at the third taker, and any other item is removed at the first.
        Placed.bRemoved = !(bPerPlayer && Item.Takers.size() < ActivePlayers);
        ++Taken;
    }
    // The number of items taken during this call.
    return Taken;
}
