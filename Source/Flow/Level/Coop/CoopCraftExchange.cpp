/*
 * Turns a craft into its network state and back. MakeCoopInput packs a record's held buttons,
 * weapon slot, life serial and motion. ApplyRemotePlayerState feeds a received state into a remote
 * record: its smoothing target, its motion, its held buttons and its weapon. Positions are clamped
 * to LevelSizeOf, and the smoothing target is stamped with CoopClockMs.
 */
#include "Flow/Level/Coop/CoopCraftExchange.h"

#include "Coop/Adapters/CoopCraftMotion.h"
#include "Coop/Session/CraftStateChecks.h"
#include "Flow/Level/LevelState.h"
#include "Game/Combat/Weapons.h"
#include "Services/GameClock.h"

FCoopCraftState MakeCoopInput(const FLevelPlayer& Player)
{
    FCoopCraftState Craft;
    Craft.PlayerNumber = Player.PlayerNumber;
    Craft.bFireHeld = Player.bFireHeld;
    Craft.bThrustOn = Player.bThrustHeld;
    Craft.WeaponSlot = static_cast<uint8_t>(Player.State.Weapons.Slot);
    Craft.LifeSerial = static_cast<int32_t>(Player.LifeSerial);
    // Only an active craft's motion is read; an inactive one passes null instead.
    CopyMotionToCraftState(Player.IsActive() ? &*Player.Motion : nullptr, Craft);
    return Craft;
}

FVector2 LevelSizeOf(const FLevelState& State)
{
    return {static_cast<float>(State.Level.Width), static_cast<float>(State.Level.Height)};
}

uint32_t CoopClockMs()
{
    return static_cast<uint32_t>(GameClockMs());
}

void ApplyRemotePlayerState(FLevelState& State, FLevelPlayer& Player, const FCoopCraftState& Craft)
{
    if (!Player.IsActive() || !IsCraftStateFinite(Craft))
    {
        return;
    }
    const FVector2 Size = LevelSizeOf(State);
    // Each axis is held separately, so a state at (-5, 9000) in a 640 by 480 level becomes (0,
    // 480).
    const FVector2 Target{std::clamp(Craft.X, 0.0f, Size.X), std::clamp(Craft.Y, 0.0f, Size.Y)};
    if (Player.PlacedIndex)
    {
        SetSmoothTarget(State.Coop.Smoothing, *Player.PlacedIndex, Target, CoopClockMs());
    }
    ApplyCraftStateToMotion(Craft, Size, State.Coop.bClient, *Player.Motion);
    Player.bRemoteFire = Craft.bFireHeld;
    Player.bThrustHeld = Craft.bThrustOn;
    // A slot outside 1 to CoopWeaponSlotCount, or the slot already held, changes nothing. Messages
    // that SelectWeapon writes go to a local scratch list and are dropped.
    if (State.World && Craft.WeaponSlot >= 1 && Craft.WeaponSlot <= CoopWeaponSlotCount &&
        Craft.WeaponSlot != Player.State.Weapons.Slot)
    {
        FMessageList Scratch;
        SelectWeapon(*State.World, Craft.WeaponSlot, Player.State, Scratch);
    }
}
