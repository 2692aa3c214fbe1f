/*
 * Prepares a level for co-op play once, when the level starts. It stores the link, notes whether
 * this machine is a client, and sets the placed-object counts and timers. With a link, the local
 * craft moves sideways by its player number. Every other listed player then gets a network-driven
 * craft on the same row. Carried state, when given, is merged into each added craft. The link's
 * joined and left queues are taken and discarded before its player list is read.
 */
#include "Flow/Level/Coop/CoopSetUp.h"

#include "Coop/Adapters/CoopCraftMotion.h"
#include "Coop/Session/CoopLink.h"
#include "Flow/Level/Coop/CoopCraftExchange.h"
#include "Flow/Level/Coop/CoopPlayers.h"
#include "Flow/Level/LevelState.h"

namespace
{
// Horizontal gap between neighbouring crafts: player N sits N spacings to the right of player 0's
// spot.
constexpr float CraftSpacing = 64.0f;

void MoveOwnCraft(FLevelState& State, uint32_t Number)
{
    FLevelPlayer& Own = State.Local();
    // Player 0, or an inactive local craft, stays where the level placed it.
    if (Number == 0 || !Own.IsActive())
    {
        return;
    }
    // Example: player 2 standing at X 100 moves to X 228.
    const FVector2 At{Own.Motion->Position.X + CraftSpacing * static_cast<float>(Number), Own.Motion->Position.Y};
    SetMotionScreenPosition(*Own.Motion, At);
    // PrevPosition matches the new spot, so the move adds no displacement from the previous
    // position.
    Own.Motion->PrevPosition = At;
    if (Own.HasPlacedObject())
    {
        // The placed object follows too, because SetUpCoopPlayers later derives the row's base X
        // from it.
        Own.PlacedObject().X = At.X;
    }
}

void GiveCarriedState(FLevelState& State, FLevelPlayer& Player, const FCarriedPlayer& Carried)
{
    // Only the carried entry with this player's number is used: the whole state is taken from it,
    // then chosen fields are put back.
    for (const FCarriedRemote& Remote : Carried.Remotes)
    {
        if (Remote.PlayerNumber != Player.PlayerNumber)
        {
            continue;
        }
        // Absorption, weight and shield-up step come from the fresh level state, not from the
        // carried one.
        const FPlayerState Fresh = Player.State;
        Player.State = Remote.State;
        Player.State.Absorption = Fresh.Absorption;
        Player.State.Weight = Fresh.Weight;
        Player.State.ShieldUpStep = Fresh.ShieldUpStep;
        if (State.World)
        {
            // Difficulty levels above 3 use the last row, so level 5 reads row 3.
            const uint32_t Row = std::min<uint32_t>(State.Settings.DifficultyLevel, 3);
            ApplyDifficulty(State.Difficulty.Rows[Row], *State.World, {}, Player.State, true);
        }
        // Weapons restart from the fresh set, then RestoreCarriedWeapons rebuilds them from the
        // carried current weapon, slot and slots.
        Player.State.Weapons = Fresh.Weapons;
        if (State.World)
        {
            const FWeaponSet& Weapons = Remote.State.Weapons;
            RestoreCarriedWeapons(Player.State, {Weapons.Current, Weapons.Slot, Weapons.Slots}, *State.World);
        }
    }
}
} // namespace

void SetUpCoopPlayers(FLevelState& State, FCoopLink* Link, const FCarriedPlayer* Carried)
{
    FCoopLevel& Coop = State.Coop;
    Coop.Link = Link;
    Coop.bClient = Link != nullptr && !Link->IsHost();
    // Both counts start at the level's own object count, taken before any remote craft is added.
    Coop.FreshCount = State.Level.PlacedObjects.size();
    Coop.AnnouncedCount = Coop.FreshCount;
    Coop.LastCraftSendMs = Coop.LastHostUpdateMs = CoopClockMs();
    if (Link == nullptr)
    {
        return;
    }
    const uint32_t Own = Link->GetPlayerNumber();
    State.Local().PlayerNumber = static_cast<uint8_t>(Own);
    MoveOwnCraft(State, Own);
    Link->TakeJoinedPlayers();
    Link->TakeLeftPlayers();
    if (!State.Local().HasPlacedObject())
    {
        return;
    }
    // Copied: every added craft grows the placed-object list.
    const FPlacedObject Placed = State.Local().PlacedObject();
    // Undoes the local shift to get player 0's X: local player 3 at X 292 gives a base of 100.
    const float BaseX = Placed.X - CraftSpacing * static_cast<float>(Own);
    for (const FCoopPlayer& Player : Link->GetPlayers())
    {
        if (Player.Number == Own)
        {
            continue;
        }
        const FVector2 At{BaseX + CraftSpacing * static_cast<float>(Player.Number), Placed.Y};
        FLevelPlayer* Added = AddRemotePlayer(State, Player.Number, Player.Name, At);
        // When AddRemotePlayer returns null, that player gets no craft and no carried state.
        if (Added != nullptr && Carried != nullptr)
        {
            GiveCarriedState(State, *Added, *Carried);
        }
    }
    // Rescaled once, after all crafts have been added.
    RescaleForPlayers(State);
}
