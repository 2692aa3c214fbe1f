/*
 * Links the nine 1-based weapon slots to weapon classes, player ammunition and saved weapon
 * states, and drives a player's firing each frame. SelectWeapon stores the current weapon state
 * back into its slot before loading another. UseWeapon runs the power-up fire modes and
 * auto-switches away from empty slots. It then adjusts the fire slope, refuses non-mine fire while
 * invisible, calls FireWeapon and turns the player for circular fire. With the green HUD info on,
 * weapon details appear as typewriter messages.
 */
#include "Game/Combat/Weapons.h"

#include "Core/Directions.h"
#include "Core/Truncation.h"
#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"
#include "Resources/Text/TextHelpers.h"

#include <cctype>

namespace
{
constexpr uint64_t SlotCount = 9;

// The first entry that fits with ammunition left, else the first that fits.
template <typename TPlayer>
auto FindWeaponAmmo(const FWeaponClass& Weapon, TPlayer& Player) -> decltype(&Player.Ammo[0])
{
    decltype(&Player.Ammo[0]) Fallback = nullptr;
    for (auto& Entry : Player.Ammo)
    {
        if (!IsAmmoForWeapon(Weapon, Entry))
        {
            continue;
        }
        // A NaN count counts as ammunition left.
        if (Entry.Count != 0.0f)
        {
            return &Entry;
        }
        if (Fallback == nullptr)
        {
            Fallback = &Entry;
        }
    }
    return Fallback;
}

template <typename TPlayer>
auto FindSlotAmmoOf(const FWorld& WorldState, uint64_t Slot, TPlayer& Player) -> decltype(&Player.Ammo[0])
{
    // Slots are 1-based; slot 0, slots past SlotWeapons and slots with an out-of-range class index
    // have no ammo.
    if (Slot == 0 || Slot > WorldState.SlotWeapons.size())
    {
        return nullptr;
    }
    const uint64_t ClassIndex = WorldState.SlotWeapons[Slot - 1];
    if (ClassIndex >= WorldState.WeaponClasses.size())
    {
        return nullptr;
    }
    return FindWeaponAmmo(WorldState.WeaponClasses[ClassIndex], Player);
}

// Steps from the slot after the current one until it comes back round, and returns the first slot
// holding at least one unit. If none does, or the current slot is outside 1..9, it returns the
// current slot.
uint64_t FindUsableSlot(const FWorld& WorldState, const FPlayerState& Player, uint64_t (*Step)(uint64_t))
{
    const uint64_t Current = Player.Weapons.Slot;
    if (Current < 1 || Current > SlotCount)
    {
        return Current;
    }
    for (uint64_t Slot = Step(Current); Slot != Current; Slot = Step(Slot))
    {
        const FAmmoEntry* Entry = FindSlotAmmoOf(WorldState, Slot, Player);
        if (Entry != nullptr && Entry->Count >= 1.0f)
        {
            return Slot;
        }
    }
    return Current;
}

FMessage MakeInfoMessage(std::string Text, float X, float Y, uint32_t Life)
{
    FMessage Message;
    Message.Text = std::move(Text);
    Message.X = X;
    Message.Y = Y;
    Message.LifeMs = Life;
    Message.bTypewriter = true;
    Message.bFirstFontSet = true;
    Message.Font = 3;
    Message.Colour = FTextColour{255, 0xFFFFFF, 0};
    return Message;
}

// The ammo lines on rows 180 to 200 follow only when the current slot has a non-zero count whose
// lowercased name is a known ammo class.
void ShowWeaponInfo(FWorld& WorldState, FPlayerState& Player, FMessageList& Messages)
{
    const FWeaponSet& Weapons = Player.Weapons;
    if (Weapons.Current.ClassIndex >= WorldState.WeaponClasses.size())
    {
        return;
    }
    const FWeaponClass& Weapon = WorldState.WeaponClasses[Weapons.Current.ClassIndex];
    ShowWeaponInfoLine(Messages, 140, FormatText("WEAPON      %s", {ToUpperMove(Weapon.Name)}));
    ShowWeaponInfoLine(Messages, 150, FormatText("FIRE-RANGE  %d", {TruncateToInt32(Weapon.FireRange)}));
    ShowWeaponInfoLine(Messages, 160, FormatText("FIRE-DELAY  %d", {Weapon.Delay}));
    const FAmmoEntry* Entry = WorldState.FindSlotAmmo(Weapons.Slot, Player);
    if (Entry == nullptr || Entry->Count == 0.0f)
    {
        return;
    }
    const auto ClassIndex = FindAmmoClass(WorldState, ToLowerCopy(Entry->Name));
    if (!ClassIndex)
    {
        return;
    }
    const FAmmoClass& Class = WorldState.AmmoClasses[*ClassIndex];
    ShowWeaponInfoLine(Messages, 180, FormatText("AMMO        %s", {ToUpperMove(Class.Name)}));
    ShowWeaponInfoLine(Messages, 190, FormatText("DAMAGE      %d", {Class.InfoDamage}));
    ShowWeaponInfoLine(Messages, 200, FormatText("DAMAGE-AREA %d", {Class.InfoDamageZone}));
}

void StartSurpriseFire(FWorld& WorldState, bool bFire, const FMotionState& Motion, FSurpriseState& Surprise)
{
    // Holding triple fire opens the spread at 100 with step 20; otherwise an open spread gets step
    // -50. A visible player starts 24 circular shots only when none remain. bMultiFire tracks the
    // power-ups, not the trigger, and makes FireWeapon charge one unit per call.
    const bool bTriple = Surprise.bTripleFire && bFire;
    if (bTriple && Surprise.TripleSpread == 0)
    {
        Surprise.TripleSpread = 100;
        Surprise.TripleSpreadStep = 20;
    }
    if (!bTriple && Surprise.TripleSpread != 0)
    {
        Surprise.TripleSpreadStep = -50;
    }
    if (Surprise.bCircularFire && bFire && !Motion.bInvisible && Surprise.CircularShots == 0)
    {
        Surprise.CircularShots = 24;
    }
    WorldState.bMultiFire = Surprise.bTripleFire || Surprise.bCircularFire;
}

// Only mines may be used while invisible; true when firing is refused.
bool RefusedWhileInvisible(FWorld& WorldState, const FWeaponClass& Weapon, const FMotionState& Motion,
                           FPlayerState& Player, FMessageList& Messages)
{
    if (!Motion.bInvisible)
    {
        return false;
    }
    // The ammo class comes from the slot entry, else from the weapon's own ammo name. Only a class
    // usable when invisible lets the shot through.
    const FAmmoEntry* Entry = WorldState.CurrentSlotAmmo(Player);
    std::optional<uint64_t> ClassIndex =
        Entry != nullptr ? FindAmmoClass(WorldState, ToLowerCopy(Entry->Name)) : std::nullopt;
    if (!ClassIndex)
    {
        ClassIndex = FindAmmoClass(WorldState, Weapon.AmmoName);
    }
    if (ClassIndex && WorldState.AmmoClasses[*ClassIndex].bUsableWhenInvisible)
    {
        return false;
    }
    // An existing message at that spot has its row life renewed instead of a copy being added.
    // Firing is refused even when the HUD info is off.
    if (WorldState.bHudGreenInfo)
    {
        if (Messages.HasMessageAt(100, 110))
        {
            Messages.SetRowLife(110, 2000);
        }
        else
        {
            Messages.Add(MakeInfoMessage(std::string(Translate("NOTE : ONLY MINES CAN BE USED WHILE INVISIBLE")),
                                         100.0f, 110.0f, 2000),
                         MessageAddReplace);
        }
    }
    return true;
}

void TurnForCircularFire(FMotionState& Motion)
{
    // Heading 47 becomes 49 and wraps to 1.
    Motion.Direction = WrapDirection(Motion.Direction + 1);
    Motion.Heading += 2;
    if (Motion.Heading > 48)
    {
        Motion.Heading = 1;
    }
}

bool IsSlotValid(const FWeaponSet& Weapons)
{
    return Weapons.Slot != 0 && Weapons.Slot <= Weapons.Slots.size();
}
} // namespace

FAmmoEntry* FWorld::FindSlotAmmo(uint64_t Slot, FPlayerState& Player) const
{
    return FindSlotAmmoOf(*this, Slot, Player);
}

FAmmoEntry* FWorld::CurrentSlotAmmo(FPlayerState& Player) const
{
    return FindSlotAmmo(Player.Weapons.Slot, Player);
}

uint64_t FWorld::NextWeapon(const FPlayerState& Player) const
{
    // Next maps 1..8 to 2..9 and 9 to 1; previous maps 1 to 9 and 3 to 2.
    return FindUsableSlot(*this, Player, [](uint64_t Slot) { return Slot % SlotCount + 1; });
}

uint64_t FWorld::PreviousWeapon(const FPlayerState& Player) const
{
    return FindUsableSlot(*this, Player, [](uint64_t Slot) { return (Slot + 7) % SlotCount + 1; });
}

// Each byte goes through unsigned char, so values above 127 never reach toupper as negatives.
std::string ToUpperMove(std::string Text)
{
    for (char& Byte : Text)
    {
        Byte = static_cast<char>(std::toupper(static_cast<unsigned char>(Byte)));
    }
    return Text;
}

void ShowWeaponInfoLine(FMessageList& Messages, int32_t Y, std::string Text)
{
    Messages.Add(MakeInfoMessage(std::move(Text), 400.0f, static_cast<float>(Y), 4000), MessageAddReplace);
}

// The outgoing state is saved to its slot first, so slope and timing survive switching back.
// SwitchCount rises even for an invalid slot, which leaves Current as it was. Zeroing LastShotTime
// lets the first shot ignore the delay: DelayRunning restarts the timer at the current time and
// reports it not running.
void SelectWeapon(FWorld& WorldState, uint64_t Slot, FPlayerState& Player, FMessageList& Messages)
{
    FWeaponSet& Weapons = Player.Weapons;
    if (IsSlotValid(Weapons))
    {
        Weapons.Slots[Weapons.Slot - 1] = Weapons.Current;
    }
    Weapons.Slot = Slot;
    Weapons.SwitchCount += 1;
    if (!IsSlotValid(Weapons))
    {
        return;
    }
    Weapons.Current = Weapons.Slots[Slot - 1];
    Weapons.Current.LastShotTime = 0;
    if (WorldState.bHudGreenInfo)
    {
        ShowWeaponInfo(WorldState, Player, Messages);
    }
}

void UseWeapon(FWorld& WorldState, bool bFire, FMotionState& Motion, const FPlacedObject& Placed, uint64_t Owner,
               float Size, FPlayerState& Player, FMessageList& Messages, bool bAutoSwitch)
{
    FSurpriseState& Surprise = Player.Surprise;
    FWeaponSet& Weapons = Player.Weapons;
    // Fire modes track the trigger even when no slot is valid.
    StartSurpriseFire(WorldState, bFire, Motion, Surprise);
    if (!IsSlotValid(Weapons))
    {
        return;
    }
    // Only a count of exactly 0 switches. When no other slot holds ammo, NextWeapon returns this
    // slot and it is reselected.
    if (const FAmmoEntry* Slot = WorldState.CurrentSlotAmmo(Player); bFire && Slot != nullptr && Slot->Count == 0.0f)
    {
        if (!bAutoSwitch)
        {
            return;
        }
        SelectWeapon(WorldState, WorldState.NextWeapon(Player), Player, Messages);
        if (!IsSlotValid(Weapons))
        {
            return;
        }
    }
    if (Weapons.Current.ClassIndex >= WorldState.WeaponClasses.size())
    {
        return;
    }
    const FWeaponClass& Weapon = WorldState.WeaponClasses[Weapons.Current.ClassIndex];
    // Updated before the trigger check so that a release resets the slope.
    UpdateFireSlope(Weapons.Current, Weapon, bFire);
    if (!bFire || (Surprise.JammedWeapon && *Surprise.JammedWeapon == Weapons.Current.ClassIndex))
    {
        return;
    }
    if (RefusedWhileInvisible(WorldState, Weapon, Motion, Player, Messages))
    {
        return;
    }
    // The entry is found by weapon, not by slot; its count before firing detects the shot that
    // empties it.
    FAmmoEntry* Entry = FindWeaponAmmo(Weapon, Player);
    const float Before = Entry != nullptr ? Entry->Count : 0.0f;
    const FFireOrigin Origin{
        Motion.Position, Motion.Inertia,       Motion.Direction, TruncateToInt32(Placed.Altitude), Size,
        Owner,           Surprise.TripleSpread};
    const EFireResult Result = FireWeapon(WorldState, Weapons.Current, Origin, Entry);
    // A refused shot ends the circular burst, while a delayed one leaves it pending.
    if (Result == FireImpossible)
    {
        Surprise.CircularShots = 0;
    }
    else if (Result == FireFired && Surprise.CircularShots != 0)
    {
        Surprise.CircularShots -= 1;
        TurnForCircularFire(Motion);
    }
    // Switches only on the shot that takes the count from 1 or more to below 1.
    if (Entry != nullptr && Before >= 1.0f && Entry->Count < 1.0f && bAutoSwitch)
    {
        SelectWeapon(WorldState, WorldState.NextWeapon(Player), Player, Messages);
    }
}
