/*
 * Answers two questions for lifts and gates. The first is whether a player with the right key or
 * code, or anything able to block a doorway, is within two tiles of a given tile. The second is
 * whether something overlaps a runtime object's box. Every placed object is seen through
 * FindStander, which prefers a player's craft, then the runtime object from the map, then the
 * placed position, so an object's position and its box always come from the same source.
 */
#include "Game/Mechanisms/LiftGate.h"

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/Item.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/WorldSupport.h"
#include "Services/PlayerView.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace
{
// A placed object as the occupancy tests see it: a player's craft, a
// runtime object or plain scenery.
struct FStander
{
    const FPlayerView* Player = nullptr;
    const FObject* Object = nullptr;
    FVector2 Position;
};

FStander FindStander(const FLevel& Level, const FObjectMap& Map, std::span<const FPlayerView> Players, uint64_t Index)
{
    FStander Stander;
    Stander.Player = FindPlayerByPlacedIndex(Players, Index);
    // A player with no motion is treated as absent, so later code can dereference Player->Motion.
    if (Stander.Player != nullptr && Stander.Player->Motion == nullptr)
    {
        Stander.Player = nullptr;
    }
    // An index past the map's end has no runtime object.
    Stander.Object = Index < Map.size() ? Map[Index] : nullptr;
    if (Stander.Player != nullptr)
    {
        Stander.Position = Stander.Player->Motion->Position;
    }
    else if (Stander.Object != nullptr)
    {
        Stander.Position = Stander.Object->Motion.Position;
    }
    else
    {
        const FPlacedObject& Placed = Level.PlacedObjects[Index];
        Stander.Position = FVector2{Placed.X, Placed.Y};
    }
    return Stander;
}

bool IsDoorwayIgnoredKind(std::string_view SubType)
{
    static constexpr std::array<std::string_view, 6> Kinds = {"ammo", "fx", "item", "lift", "gate", "thing"};
    return std::find(Kinds.begin(), Kinds.end(), SubType) != Kinds.end();
}

bool IsPickupItem(const FPlacedObject& Placed)
{
    return Placed.SubType == "item" && Placed.Class.FindType("Item") != nullptr;
}

struct FBox
{
    float MinX = 0.0f;
    float MaxX = 0.0f;
    float MinY = 0.0f;
    float MaxY = 0.0f;
};

FBox BoxAround(FVector2 Centre, float Radius)
{
    // A radius of 0 gives a point box, which overlaps another box only when it lies strictly
    // inside it.
    return {Centre.X - Radius, Centre.X + Radius, Centre.Y - Radius, Centre.Y + Radius};
}

FBox BoxOf(const FLevel& Level, const FStander& Stander, uint64_t Index)
{
    if (Stander.Player != nullptr)
    {
        return BoxAround(Stander.Player->Motion->WorldPosition, Stander.Player->Radius);
    }
    if (Stander.Object != nullptr)
    {
        return BoxAround(Stander.Object->Motion.WorldPosition, Stander.Object->Props.Radius);
    }
    const FPlacedObject& Placed = Level.PlacedObjects[Index];
    // Plain scenery has no radius, so its box is its placed point converted to world space.
    return BoxAround(ScreenToWorld(FVector2{Placed.X, Placed.Y}), 0.0f);
}

bool Overlap(const FBox& A, const FBox& B)
{
    // The comparisons are strict, so boxes that only touch, such as 0..10 and 10..20 on X, do not
    // overlap.
    return A.MinX < B.MaxX && B.MinX < A.MaxX && A.MinY < B.MaxY && B.MinY < A.MaxY;
}

FOccupant FindKeyHolderNear(std::span<const FPlayerView> Players, std::array<uint32_t, 2> Tile, int32_t Id)
{
    for (const FPlayerView& Player : Players)
    {
        if (Player.Motion == nullptr || Player.State == nullptr || Player.Motion->bInvisible)
        {
            continue;
        }
        // The key is looked for in the shared state when there is one, and otherwise in the
        // player's own state.
        const FPlayerState& Holder = Player.SharedState != nullptr ? *Player.SharedState : *Player.State;
        // Players are tried in span order, and the first one that is near and holds the key wins.
        if (IsTileNear(TileOf(Player.Motion->Position.X, Player.Motion->Position.Y), Tile, 2) &&
            HasKeyOrCode(Holder.Inventory, Id))
        {
            return {2, &Player};
        }
    }
    return {};
}
} // namespace

FOccupant FindOccupantNearTile(const FLevel& Level, const FObjectMap& Map, std::span<const FPlayerView> Players,
                               std::array<uint32_t, 2> Tile, int32_t Id)
{
    // When a key or code is needed, only players count, and objects never open such a door.
    if (Id != 0)
    {
        return FindKeyHolderNear(Players, Tile, Id);
    }
    for (uint64_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        const FPlacedObject& Placed = Level.PlacedObjects[Index];
        // Removed objects are passed over, as are kinds that never block a doorway, such as items
        // and other lifts and gates.
        if (Placed.bRemoved || IsDoorwayIgnoredKind(Placed.SubType))
        {
            continue;
        }
        const FStander Stander = FindStander(Level, Map, Players, Index);
        const bool bInvisiblePlayer = Stander.Player != nullptr && Stander.Player->Motion->bInvisible;
        const bool bInvisibleObject = Stander.Object != nullptr && Stander.Object->bInvisible;
        if (bInvisiblePlayer || bInvisibleObject)
        {
            continue;
        }
        // Scenery without a runtime object also counts, at its placed position; the first near
        // object in placed order is returned.
        if (IsTileNear(TileOf(Stander.Position.X, Stander.Position.Y), Tile, 2))
        {
            return Stander.Player != nullptr ? FOccupant{2, Stander.Player} : FOccupant{1, nullptr};
        }
    }
    return {};
}

bool IsBoxOccupied(const FLevel& Level, const FObjectMap& Map, std::span<const FPlayerView> Players,
                   const FObject& Self)
{
    const std::array<uint32_t, 2> Tile = TileOf(Self.Motion.Position.X, Self.Motion.Position.Y);
    const FBox SelfBox = BoxAround(Self.Motion.WorldPosition, Self.Props.Radius);
    for (uint64_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        const FPlacedObject& Placed = Level.PlacedObjects[Index];
        // Pickup items never count as occupying the box, but an object of item sub-type without an
        // Item type still does.
        if (Index == Self.PlacedIndex || Placed.bRemoved || IsPickupItem(Placed))
        {
            continue;
        }
        const FStander Stander = FindStander(Level, Map, Players, Index);
        // Inactive runtime objects, such as an open gate, are ignored.
        if (Stander.Object != nullptr && Stander.Object->bInactive)
        {
            continue;
        }
        // The one-tile test is a cheap filter that runs before the box overlap test.
        if (IsTileNear(TileOf(Stander.Position.X, Stander.Position.Y), Tile, 1) &&
            Overlap(SelfBox, BoxOf(Level, Stander, Index)))
        {
            return true;
        }
    }
    return false;
}
