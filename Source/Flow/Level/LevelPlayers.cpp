/*
 * Builds the views that world code gets of the level's crafts and packs the local craft and the
 * standing co-op crafts to carry into the next level. It also applies cheats to a player state and
 * restores carried weapons when the slot table matches. The front record of the queue is taken as
 * the local player.
 */
#include "Flow/Level/LevelPlayers.h"

#include "Game/State/World.h"

std::vector<FPlayerView> BuildPlayerRefs(FLevelPlayers& Players, std::string_view SessionName, bool bClient)
{
    std::vector<FPlayerView> Refs;
    // The front record's state; every other view points at it as its shared state.
    FPlayerState* Local = Players.empty() ? nullptr : &Players.front().State;
    for (size_t I = 0; I < Players.size(); ++I)
    {
        FLevelPlayer& Player = Players[I];
        // Records without motion or without motion properties give no view, so Motion can be
        // dereferenced below.
        if (!Player.IsActive() || !Player.MotionProperties)
        {
            continue;
        }
        FPlayerView Ref;
        Ref.Motion = &*Player.Motion;
        Ref.Radius = Player.MotionProperties->Radius;
        Ref.State = &Player.State;
        Ref.PlacedIndex = Player.ObjectId;
        Ref.Name = I == 0 ? SessionName : std::string_view(Player.Name);
        Ref.SharedState = I == 0 ? nullptr : Local;
        // The front craft's voices are captured only on a co-op client.
        Ref.VoiceCapture = I == 0 && !bClient ? nullptr : &Player.VoiceCaptures;
        Refs.push_back(Ref);
    }
    return Refs;
}

FCarriedPlayer MakeCarriedPlayer(const FLevelPlayer& Local, const FMotionState& Motion, const FPlayerState& State,
                                 const std::optional<int32_t>& WorldTimeMs, const FLevelPlayers& Players)
{
    FCarriedPlayer Carried;
    if (Local.HasPlacedObject())
    {
        Carried.Placed = Local.PlacedObject();
    }
    Carried.Motion = Motion;
    Carried.State = State;
    Carried.Weapons = {State.Weapons.Current, State.Weapons.Slot, State.Weapons.Slots};
    // 1 marks a level without a world.
    Carried.WorldTimeMs = WorldTimeMs ? static_cast<uint32_t>(*WorldTimeMs) : 1;
    for (const FLevelPlayer& Player : Players)
    {
        // Only other crafts that are active, not downed and not dead are carried along.
        if (&Player == &Local || !Player.IsActive() || Player.IsDowned() || Player.IsDead())
        {
            continue;
        }
        Carried.Remotes.push_back({Player.PlayerNumber, Player.State});
    }
    return Carried;
}

void ApplyCheats(const FCheats& Cheats, FPlayerState& State)
{
    if (Cheats.bGodMode)
    {
        State.Energy = State.EnergyMax;
        State.Shield = State.ShieldMax;
    }
    if (Cheats.bInfiniteAmmo)
    {
        for (FAmmoEntry& Entry : State.Ammo)
        {
            // Only ammunition the player already holds is refilled; empty entries stay empty.
            if (Entry.Count > 0.0f)
            {
                Entry.Count = Entry.Max;
            }
        }
    }
    if (Cheats.bInfiniteMoney)
    {
        State.Cash = 999999.0f;
    }
}

void RestoreCarriedWeapons(FPlayerState& Player, const FCarriedWeapons& Weapons, const FWorld& World)
{
    // Needs both the slot index within the weapon class count and an equal slot count; otherwise
    // the new level's weapons stay.
    if (Weapons.Slot < World.WeaponClasses.size() && Weapons.Slots.size() == Player.Weapons.Slots.size())
    {
        Player.Weapons.Current = Weapons.Current;
        Player.Weapons.Slot = Weapons.Slot;
        Player.Weapons.Slots = Weapons.Slots;
    }
}
