/*
 * Builds what the host sends its clients each update. TakeNewSpawns walks placed objects from
 * AnnouncedCount upward and announces each non-craft one once. BuildHostSnapshot gathers the world
 * time, the pause, the host's money and inventory, and every active craft and live object. It adds
 * removal and base-only flags for each placed index, plus the lift riders. SendHostUpdate sends
 * the spawns before the snapshot, the same order in which a client applies them.
 */
#include "Flow/Level/Coop/CoopHostUpdate.h"

#include "Coop/Adapters/CoopInventory.h"
#include "Coop/Session/CoopLink.h"
#include "Flow/Level/Coop/CoopCraftExchange.h"
#include "Flow/Level/Coop/CoopLiftWait.h"
#include "Flow/Level/LevelState.h"

namespace
{
// One flag per placed index, set where a craft's placed object sits; indices out of range are
// skipped. Crafts are placed objects too, but they travel as players, not as spawns or removals.
std::vector<bool> CraftPlacedObjects(const FLevelState& State)
{
    std::vector<bool> IsCraft(State.Level.PlacedObjects.size(), false);
    for (const FLevelPlayer& Player : State.Players)
    {
        if (Player.PlacedIndex && *Player.PlacedIndex < IsCraft.size())
        {
            IsCraft[*Player.PlacedIndex] = true;
        }
    }
    return IsCraft;
}

uint8_t FirstSurpriseType(const FPlayerState& Figures)
{
    const std::vector<FActiveSurprise>& Active = Figures.Surprise.Active;
    // Only the first active surprise is sent, with its type capped at 255 to fit a byte; it is 0
    // when none is active.
    return Active.empty() ? 0 : static_cast<uint8_t>(std::min<uint32_t>(Active.front().Type, 255));
}

FCoopSnapshotPlayer SnapshotPlayerOf(const FLevelState& State, const FLevelPlayer& Player)
{
    FCoopSnapshotPlayer Entry;
    Entry.Craft = MakeCoopInput(Player);
    // The host's own record takes its name from the session settings, as PlayerDisplayName does.
    Entry.Name = &Player == &State.Players.front() ? State.Settings.SessionName : Player.Name;
    const FPlayerState& Figures = Player.State;
    Entry.Energy = Figures.Energy;
    Entry.EnergyMax = Figures.EnergyMax;
    Entry.Shield = Figures.Shield;
    Entry.ShieldMax = Figures.ShieldMax;
    Entry.bDowned = Player.IsDowned();
    Entry.bDead = Player.IsDead();
    Entry.PickupCount = Player.Pickups;
    Entry.SurprisePickupCount = static_cast<uint32_t>(Figures.Surprise.PickupCount);
    Entry.SurpriseType = FirstSurpriseType(Figures);
    // Only the counts go out, one per ammo entry in list order, so they are matched by position.
    for (const FAmmoEntry& Ammo : Figures.Ammo)
    {
        Entry.Ammo.push_back(Ammo.Count);
    }
    return Entry;
}

FCoopSnapshotObject SnapshotObjectOf(const FObject& Object)
{
    FCoopSnapshotObject Entry;
    Entry.PlacedIndex = static_cast<uint32_t>(Object.PlacedIndex);
    Entry.X = Object.Motion.Position.X;
    Entry.Y = Object.Motion.Position.Y;
    Entry.Direction = static_cast<int8_t>(Object.Motion.Direction);
    Entry.Heading = static_cast<uint8_t>(Object.Motion.Heading);
    // Parts a class lacks, a mobile top or a turret, are sent as 0.
    Entry.AimHeading = Object.Mobile ? static_cast<uint8_t>(Object.Mobile->TopHeading) : 0;
    Entry.TurretDirection = Object.Turret ? static_cast<int8_t>(Object.Turret->Direction) : 0;
    Entry.Energy = Object.Energy;
    Entry.Shield = Object.Shield;
    Entry.bInvisible = Object.bInvisible != 0;
    // bBlocked carries the object's inactive flag.
    Entry.bBlocked = Object.bInactive != 0;
    return Entry;
}

void AddLiftRiders(const FLevelState& State, FCoopSnapshot& Snapshot)
{
    for (const FLiftGate& Lift : State.Lifts)
    {
        // The mask has one bit per player number, so only numbers 0 to 7 fit; players 0 and 2
        // inside give mask 5. A gate that is not a lift, or a lift with nobody in it, adds no
        // entry.
        uint8_t Mask = 0;
        for (const FLevelPlayer& Player : State.Players)
        {
            if (Player.PlayerNumber < 8 && IsInLift(State, Lift, Player))
            {
                Mask = static_cast<uint8_t>(Mask | (1u << Player.PlayerNumber));
            }
        }
        if (Lift.bLift && Mask != 0)
        {
            Snapshot.LiftRiders.push_back({static_cast<uint32_t>(Lift.PlacedIndex), Mask});
        }
    }
}
} // namespace

std::vector<FCoopSpawn> TakeNewSpawns(FLevelState& State)
{
    const std::vector<bool> IsCraft = CraftPlacedObjects(State);
    std::vector<FCoopSpawn> Spawns;
    const uint64_t Count = State.Level.PlacedObjects.size();
    for (uint64_t I = State.Coop.AnnouncedCount; I < Count; ++I)
    {
        if (!IsCraft[I])
        {
            const FPlacedObject& Placed = State.Level.PlacedObjects[I];
            Spawns.push_back({static_cast<uint32_t>(I), Placed.ClassName, Placed.X, Placed.Y});
        }
    }
    // When the placed list is no longer than what was already announced, nothing is sent and the
    // count stays where it was.
    State.Coop.AnnouncedCount = std::max(State.Coop.AnnouncedCount, Count);
    return Spawns;
}

FCoopSnapshot BuildHostSnapshot(const FLevelState& State)
{
    FCoopSnapshot Snapshot;
    // The world time is 0 without a world.
    Snapshot.WorldTimeMs = State.World ? static_cast<uint32_t>(State.World->Time) : 0;
    Snapshot.bPaused = State.bPaused;
    const FPlayerState& Own = State.Players.front().State;
    Snapshot.Money = Own.Cash;
    Snapshot.TotalMoney = Own.MoneyEarned;
    for (const FInventoryEntry& Entry : Own.Inventory)
    {
        Snapshot.Items.push_back(SnapshotItemOf(Entry));
    }
    for (const FLevelPlayer& Player : State.Players)
    {
        if (Player.IsActive())
        {
            Snapshot.Players.push_back(SnapshotPlayerOf(State, Player));
        }
    }
    Snapshot.Objects.reserve(State.Objects.size());
    for (const FObject& Object : State.Objects)
    {
        Snapshot.Objects.push_back(SnapshotObjectOf(Object));
    }
    const std::vector<bool> IsCraft = CraftPlacedObjects(State);
    const size_t Count = State.Level.PlacedObjects.size();
    // Both flag lists cover every placed index. Craft entries stay false whatever the craft's own
    // object says, even after Destroy or RemovePlayer marks it removed.
    Snapshot.Removed.assign(Count, false);
    Snapshot.OnlyBase.assign(Count, false);
    for (size_t I = 0; I < Count; ++I)
    {
        if (!IsCraft[I])
        {
            Snapshot.Removed[I] = State.Level.PlacedObjects[I].bRemoved;
            Snapshot.OnlyBase[I] = State.Level.PlacedObjects[I].bOnlyBase;
        }
    }
    AddLiftRiders(State, Snapshot);
    return Snapshot;
}

void SendHostUpdate(FLevelState& State)
{
    FCoopLink* Link = State.Coop.Link;
    if (Link == nullptr || !Link->IsHost())
    {
        return;
    }
    const std::vector<FCoopSpawn> Spawns = TakeNewSpawns(State);
    // The link keeps every spawn of the level for players who join late.
    Link->SendSpawns(std::nullopt, Spawns);
    Link->SendSnapshot(BuildHostSnapshot(State));
}

std::function<void()> MakeHostUpdateClosure(FLevelState& State)
{
    // The level is captured by reference, so the closure must not run after that level state is
    // gone.
    return [&State] { SendHostUpdate(State); };
}
