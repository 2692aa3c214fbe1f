/*
 * Applies a host snapshot's player list on this machine. Entries are applied in list order, but
 * only when every number in them is finite. Each position is clamped into the level, and each
 * craft is found by player number or added. The local craft follows only respawns, pickups and
 * surprise pickups, while other crafts take the full remote state; both take energy, shield, ammo
 * and the downed and dead flags. Afterwards, every active craft past the first that is missing
 * from the list is removed, and the scale is recomputed once if any was.
 */
#include "Flow/Level/Coop/CoopSnapshotPlayers.h"

#include "Coop/Adapters/CoopCraftMotion.h"
#include "Flow/Level/Coop/CoopCraftExchange.h"
#include "Flow/Level/Coop/CoopPlayers.h"
#include "Flow/Level/LevelState.h"
#include "Game/Pickups/Surprise.h"
#include "Sound/System/SoundSystem.h"

#include <cmath>

namespace
{
// Only surprise types 2 to 20 inclusive are started; any other type still updates the pickup
// count.
constexpr uint8_t FirstSurpriseType = 2;
constexpr uint8_t LastSurpriseType = 20;

bool IsEntryFinite(const FCoopSnapshotPlayer& Entry)
{
    // NaN or infinity in any figure, including any ammo count, drops the whole entry.
    const bool bFigures = std::isfinite(Entry.Craft.X) && std::isfinite(Entry.Craft.Y) && std::isfinite(Entry.Energy) &&
                          std::isfinite(Entry.EnergyMax) && std::isfinite(Entry.Shield) &&
                          std::isfinite(Entry.ShieldMax);
    return bFigures && std::ranges::all_of(Entry.Ammo, [](float Count) { return std::isfinite(Count); });
}

// The craft of the entry, added when the host has one this level lacks.
FLevelPlayer* CraftOf(FLevelState& State, const FCoopSnapshotPlayer& Entry, FVector2 Position)
{
    if (FLevelPlayer* Found = FindPlayerByNumber(State.Players, Entry.Craft.PlayerNumber))
    {
        return Found;
    }
    FLevelPlayer& Own = State.Local();
    // No craft is added for the local player's number, or while the local craft is inactive.
    if (Entry.Craft.PlayerNumber == Own.PlayerNumber || !Own.IsActive())
    {
        return nullptr;
    }
    FLevelPlayer* Added = AddRemotePlayer(State, Entry.Craft.PlayerNumber, Entry.Name, Position);
    if (Added != nullptr)
    {
        // Rescaled only when a craft was actually added.
        RescaleForPlayers(State);
    }
    return Added;
}

void FollowOwnLife(FLevelPlayer& Own, const FCoopSnapshotPlayer& Entry, FVector2 Position)
{
    // A pickup count higher than the stored one plays the heavy pickup sound; ApplyEntry stores
    // the new count only afterwards.
    if (Entry.PickupCount > Own.Pickups && ActiveSoundSystem != nullptr)
    {
        ActiveSoundSystem->PlayPickupHeavy();
    }
    // A changed life serial means a new life: the position is snapped, and the previous position
    // and inertia are cleared so no motion carries over.
    if (static_cast<uint32_t>(Entry.Craft.LifeSerial) != Own.LifeSerial)
    {
        // The host respawned us.
        SetMotionScreenPosition(*Own.Motion, Position);
        Own.Motion->PrevPosition = Position;
        Own.Motion->Inertia = {};
        Own.LifeSerial = static_cast<uint32_t>(Entry.Craft.LifeSerial);
    }
}

void FollowOwnSurprises(FLevelState& State, FLevelPlayer& Own, const FCoopSnapshotPlayer& Entry)
{
    FSurpriseState& Surprise = Own.State.Surprise;
    // Nothing happens without a world, or while the surprise pickup count is unchanged.
    if (!State.World || Entry.SurprisePickupCount == static_cast<uint32_t>(Surprise.PickupCount))
    {
        return;
    }
    if (Entry.SurpriseType >= FirstSurpriseType && Entry.SurpriseType <= LastSurpriseType)
    {
        // Voice events raised by StartSurprise are captured for this player, and the previous
        // capture target is restored afterwards.
        std::vector<FVoiceEvent>* const Previous = std::exchange(gVoiceCapture, VoiceCaptureFor(State, Own));
        StartSurprise(*State.World, Own.State, Entry.SurpriseType, State.Messages);
        gVoiceCapture = Previous;
    }
    // Counts above INT32_MAX are clamped to fit the signed field.
    Surprise.PickupCount = static_cast<int32_t>(std::min<uint32_t>(Entry.SurprisePickupCount, INT32_MAX));
}

void TakeFigures(FLevelPlayer& Player, const FCoopSnapshotPlayer& Entry)
{
    FPlayerState& Figures = Player.State;
    // A drop in energy plus shield marks the craft hurt; FlashCrafts turns that flag into a red
    // flash and clears it.
    if (Figures.Energy + Figures.Shield > Entry.Energy + Entry.Shield)
    {
        Figures.bHurt = 1;
    }
    Figures.Energy = Entry.Energy;
    Figures.EnergyMax = Entry.EnergyMax;
    Figures.Shield = Entry.Shield;
    Figures.ShieldMax = Entry.ShieldMax;
    const size_t Count = std::min(Figures.Ammo.size(), Entry.Ammo.size());
    for (size_t I = 0; I < Count; ++I)
    {
        Figures.Ammo[I].Count = Entry.Ammo[I];
    }
    if (Entry.bDowned)
    {
        Player.DownedCountdown = 1;
    }
    else
    {
        Player.DownedCountdown.reset();
    }
    Player.bRemoteDead = Entry.bDead;
    // Motion is disabled while the host reports the craft downed or dead, or while it is dead
    // locally.
    Player.Motion->bDisabled = (Entry.bDowned || Entry.bDead || Player.IsDead()) ? 1 : 0;
}

void ApplyEntry(FLevelState& State, const FCoopSnapshotPlayer& Entry)
{
    const FVector2 Size = LevelSizeOf(State);
    // The host's position is clamped into the level, so an X of -5 becomes 0.
    const FVector2 Position{std::clamp(Entry.Craft.X, 0.0f, Size.X), std::clamp(Entry.Craft.Y, 0.0f, Size.Y)};
    FLevelPlayer* Player = CraftOf(State, Entry, Position);
    if (Player == nullptr)
    {
        return;
    }
    const bool bOwn = Player == &State.Local();
    if (bOwn)
    {
        FollowOwnLife(*Player, Entry, Position);
    }
    else
    {
        ApplyRemotePlayerState(State, *Player, Entry.Craft);
    }
    // Stored after FollowOwnLife, which compares the entry against the old count.
    Player->Pickups = Entry.PickupCount;
    if (bOwn)
    {
        FollowOwnSurprises(State, *Player, Entry);
    }
    TakeFigures(*Player, Entry);
}

void RemoveDeparted(FLevelState& State, std::span<const FCoopSnapshotPlayer> Entries)
{
    bool bRemoved = false;
    // Starts at 1, so the first player is never removed here.
    for (size_t I = 1; I < State.Players.size(); ++I)
    {
        FLevelPlayer& Player = State.Players[I];
        const bool bListed = std::ranges::any_of(Entries, [&](const FCoopSnapshotPlayer& Entry)
                                                 { return Entry.Craft.PlayerNumber == Player.PlayerNumber; });
        // Inactive crafts are skipped, so a craft that is already removed is not removed again.
        if (Player.IsActive() && !bListed)
        {
            RemovePlayer(Player);
            bRemoved = true;
        }
    }
    if (bRemoved)
    {
        RescaleForPlayers(State);
    }
}
} // namespace

void ApplySnapshotPlayers(FLevelState& State, std::span<const FCoopSnapshotPlayer> Entries)
{
    for (const FCoopSnapshotPlayer& Entry : Entries)
    {
        if (IsEntryFinite(Entry))
        {
            ApplyEntry(State, Entry);
        }
    }
    RemoveDeparted(State, Entries);
}
