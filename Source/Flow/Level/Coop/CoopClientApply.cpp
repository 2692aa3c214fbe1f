/*
 * Applies a host's co-op data to the client's level. Host placed-object indexes below FreshCount
 * map to the same local index; higher indexes go through SpawnMap, which ApplyHostSpawns fills, so
 * an object's spawn must be applied before the snapshots that refer to it. ApplySnapshot sets the
 * client's own figures, the players, each object, the placed-object flags and the lift riders, in
 * that order. Entries with non-finite numbers are skipped, and positions and directions are
 * clamped into range.
 */
#include "Flow/Level/Coop/CoopClientApply.h"

#include "Coop/Adapters/CoopCraftMotion.h"
#include "Coop/Adapters/CoopInventory.h"
#include "Coop/Session/CraftStateChecks.h"
#include "Flow/Level/Coop/CoopCraftExchange.h"
#include "Flow/Level/Coop/CoopPlayers.h"
#include "Flow/Level/Coop/CoopSnapshotPlayers.h"
#include "Flow/Level/LevelState.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/ObjectBuild.h"

#include <cmath>

namespace
{
// A host never spawns this many objects in one level; a peer that claims
// more does not grow this level any further.
constexpr size_t SpawnedObjectLimit = 65536;

// For example, an X of -5 becomes 0, and an X beyond the level width becomes the width.
FVector2 ClampToLevel(const FLevelState& State, float X, float Y)
{
    const FVector2 Size = LevelSizeOf(State);
    return {std::clamp(X, 0.0f, Size.X), std::clamp(Y, 0.0f, Size.Y)};
}

// Linear search that returns the first object with that placed index, or null.
FObject* FindObject(FLevelState& State, uint64_t PlacedIndex)
{
    for (FObject& Object : State.Objects)
    {
        if (Object.PlacedIndex == PlacedIndex)
        {
            return &Object;
        }
    }
    return nullptr;
}

void ApplyOwnFigures(FLevelState& State, const FCoopSnapshot& Snapshot)
{
    if (State.World)
    {
        // Times above INT32_MAX are capped, so the cast cannot turn negative.
        State.World->Time = static_cast<int32_t>(std::min<uint32_t>(Snapshot.WorldTimeMs, INT32_MAX));
    }
    State.bPaused = Snapshot.bPaused;
    FPlayerState& Own = State.Local().State;
    // Cash and earnings change together, or not at all.
    if (std::isfinite(Snapshot.Money) && std::isfinite(Snapshot.TotalMoney))
    {
        Own.Cash = Snapshot.Money;
        Own.MoneyEarned = Snapshot.TotalMoney;
    }
    Own.Inventory = InventoryOf(Snapshot.Items);
}

void ApplyObject(FLevelState& State, const FCoopSnapshotObject& Entry)
{
    const std::optional<uint64_t> Index = TranslateHostIndex(State, Entry.PlacedIndex);
    FObject* Object = Index ? FindObject(State, *Index) : nullptr;
    // Nothing is applied unless the index translates, the object exists and all four numbers are
    // finite.
    if (Object == nullptr || !std::isfinite(Entry.X) || !std::isfinite(Entry.Y) || !std::isfinite(Entry.Energy) ||
        !std::isfinite(Entry.Shield))
    {
        return;
    }
    const FVector2 Position = ClampToLevel(State, Entry.X, Entry.Y);
    SetSmoothTarget(State.Coop.Smoothing, *Index, Position, CoopClockMs());
    SetMotionScreenPosition(Object->Motion, Position);
    Object->Motion.Direction = std::clamp<int32_t>(Entry.Direction, 0, CoopDirectionCount - 1);
    if (Object->Mobile)
    {
        // Mobile headings run from 1 to CoopDirectionCount times HeadingsPerDirection, where
        // HeadingsPerDirection counts as at least 1. Headings of other objects run from 0 to
        // CoopHeadingCount.
        const int32_t Most = CoopDirectionCount * std::max(Object->Mobile->HeadingsPerDirection, 1);
        Object->Motion.Heading = std::clamp<int32_t>(Entry.Heading, 1, Most);
        Object->Mobile->TopHeading = std::clamp<int32_t>(Entry.AimHeading, 1, Most);
    }
    else
    {
        Object->Motion.Heading = std::clamp<int32_t>(Entry.Heading, 0, CoopHeadingCount);
    }
    if (Object->Turret)
    {
        Object->Turret->Direction = std::clamp<int32_t>(Entry.TurretDirection, 0, CoopDirectionCount - 1);
    }
    Object->Energy = Entry.Energy;
    Object->Shield = Entry.Shield;
    Object->bInvisible = Entry.bInvisible ? 1 : 0;
    Object->bInactive = Entry.bBlocked ? 1 : 0;
}

bool IsCraftObject(const FLevelState& State, uint64_t Index)
{
    return std::ranges::any_of(State.Players, [&](const FLevelPlayer& P) { return P.PlacedIndex == Index; });
}

void ApplyPlacedFlags(FLevelState& State, const FCoopSnapshot& Snapshot)
{
    // Removed and OnlyBase are indexed by host placed index. If OnlyBase is shorter, its missing
    // entries count as false. The players' crafts are never touched here.
    for (size_t J = 0; J < Snapshot.Removed.size(); ++J)
    {
        const std::optional<uint64_t> Index = TranslateHostIndex(State, J);
        if (!Index || *Index >= State.Level.PlacedObjects.size() || IsCraftObject(State, *Index))
        {
            continue;
        }
        FPlacedObject& Placed = State.Level.PlacedObjects[*Index];
        Placed.bOnlyBase = J < Snapshot.OnlyBase.size() && Snapshot.OnlyBase[J];
        // Only fresh removals go further; entries that are unflagged or already removed are
        // skipped.
        if (!Snapshot.Removed[J] || Placed.bRemoved)
        {
            continue;
        }
        // A live object is ended by setting its energy to 0 and marking it hit, instead of
        // flagging the placed entry. The placed entry is flagged directly only when no object
        // exists.
        if (FObject* Object = FindObject(State, *Index))
        {
            Object->Energy = 0.0f;
            Object->bHit = 1;
        }
        else
        {
            Placed.bRemoved = true;
        }
    }
}

void ApplyLiftRiders(FLevelState& State, const FCoopSnapshot& Snapshot)
{
    // Rebuilt from scratch on every snapshot. A lift whose mask matches nobody still gets an empty
    // entry.
    State.Coop.LiftRiders.clear();
    for (const FCoopLiftRiders& Entry : Snapshot.LiftRiders)
    {
        const std::optional<uint64_t> Lift = TranslateHostIndex(State, Entry.LiftPlacedIndex);
        if (!Lift)
        {
            continue;
        }
        std::vector<uint64_t>& Riders = State.Coop.LiftRiders[*Lift];
        for (const FLevelPlayer& Player : State.Players)
        {
            // Bit n of RiderMask stands for player number n. Only numbers 0..7 are tested, and
            // only active players with a placed craft count.
            if (Player.IsActive() && Player.PlacedIndex && Player.PlayerNumber < 8 &&
                (Entry.RiderMask >> Player.PlayerNumber) & 1u)
            {
                Riders.push_back(*Player.PlacedIndex);
            }
        }
    }
}
} // namespace

std::optional<uint64_t> TranslateHostIndex(const FLevelState& State, uint64_t HostIndex)
{
    // For example, with FreshCount 40, index 12 maps to 12, while 57 is looked up in SpawnMap and
    // gives nullopt if it is not there.
    if (HostIndex < State.Coop.FreshCount)
    {
        return HostIndex;
    }
    const auto Found = State.Coop.SpawnMap.find(HostIndex);
    if (Found == State.Coop.SpawnMap.end())
    {
        return std::nullopt;
    }
    return Found->second;
}

void ApplyHostSpawns(FLevelState& State, std::span<const FCoopSpawn> Spawns)
{
    for (const FCoopSpawn& Spawn : Spawns)
    {
        // Skips spawns already mapped, spawns beyond 65536 mapped entries, and non-finite
        // positions.
        if (State.Coop.SpawnMap.contains(Spawn.PlacedIndex) || State.Coop.SpawnMap.size() >= SpawnedObjectLimit ||
            !std::isfinite(Spawn.X) || !std::isfinite(Spawn.Y))
        {
            continue;
        }
        const FVector2 Position = ClampToLevel(State, Spawn.X, Spawn.Y);
        const std::optional<size_t> Index = SpawnPlacedObject(State.Level, Spawn.ClassName, Position.X, Position.Y);
        if (!Index)
        {
            continue;
        }
        // The mapping is recorded even if BuildObject fails, so that spawn is never tried again.
        State.Coop.SpawnMap[Spawn.PlacedIndex] = *Index;
        if (std::optional<FObject> Object = BuildObject(State.Level, *Index))
        {
            State.Objects.push_back(std::move(*Object));
        }
        if (State.World)
        {
            State.World->NewPlacedObjects.push_back(*Index);
        }
    }
}

void ApplySnapshot(FLevelState& State, const FCoopSnapshot& Snapshot)
{
    ApplyOwnFigures(State, Snapshot);
    ApplySnapshotPlayers(State, Snapshot.Players);
    for (const FCoopSnapshotObject& Entry : Snapshot.Objects)
    {
        ApplyObject(State, Entry);
    }
    // Runs after the objects, so an object flagged as removed first takes its reported state and
    // then has its energy set to 0.
    ApplyPlacedFlags(State, Snapshot);
    ApplyLiftRiders(State, Snapshot);
}
