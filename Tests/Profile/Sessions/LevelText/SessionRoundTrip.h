#pragma once

// A level as a session stores it: loaded (from its own objects or from a
// saved text), its runtime objects, lifts and gates, and the player with
// the items the saved text gave back. Saving it and starting again from
// the text must give the same state.

#include "Game/Level/LevelLoader.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/Physics/Motion.h"
#include "Game/State/Item.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Profile/Sessions/LevelText/SessionLevel.h"
#include "Resources/Archive/ResourceArchive.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Fixture
{
struct FSessionLevelState
{
    FLevel Level;
    std::vector<FObject> Objects;
    std::vector<FLiftGate> LiftsAndGates;
    std::optional<uint64_t> PlayerIndex;
    FPlayerState Player;
    FMotionState Motion;
    int32_t TurnTimeout = 0;
    std::vector<std::vector<uint64_t>> Carried;
};

// Fails the calling test and gives nothing when the level does not start.
inline std::optional<FSessionLevelState> StartSessionLevel(const FResourceArchive& Archive, std::string_view LevelPath,
                                                           std::optional<std::string_view> SavedText = std::nullopt)
{
    auto Level = LoadLevel(Archive, LevelPath, SavedText);
    if (!Level)
    {
        ADD_FAILURE() << LevelPath << ": " << Level.error();
        return std::nullopt;
    }
    FSessionLevelState State;
    State.Level = std::move(*Level);
    if (SavedText)
    {
        State.Carried = AttachCarriedItems(State.Level);
    }
    State.Objects = BuildAllObjects(State.Level);
    auto Lifts = ParseLiftsAndGates(State.Level, Archive, State.Objects);
    if (!Lifts)
    {
        ADD_FAILURE() << LevelPath << ": " << Lifts.error();
        return std::nullopt;
    }
    State.LiftsAndGates = std::move(*Lifts);
    State.PlayerIndex = FindPlayerStart(State.Level);
    if (!State.PlayerIndex)
    {
        return State;
    }
    const FPlacedObject& Placed = State.Level.PlacedObjects[*State.PlayerIndex];
    State.Player = BuildPlayerState(Placed);
    const auto Props = ParsePlacedMotionProperties(Placed);
    State.TurnTimeout = Props ? Props->TurnTimeout : 0;
    State.Motion = Props ? MakeMotionState(Placed, *Props) : MakeMotionState(Placed, 0.0f);
    // The HAVE lines list the inventory last entry first.
    if (*State.PlayerIndex < State.Carried.size())
    {
        const std::vector<uint64_t>& Items = State.Carried[*State.PlayerIndex];
        for (auto It = Items.rbegin(); It != Items.rend(); ++It)
        {
            const auto Item = ParseItem(State.Level, *It);
            if (Item && Item->Key)
            {
                State.Player.Inventory.push_back(*Item->Key);
            }
        }
    }
    return State;
}

inline std::string SaveSessionLevel(const FSessionLevelState& State, uint64_t DifficultyLevel = 1)
{
    FSessionPlayer Player;
    if (State.PlayerIndex)
    {
        Player.PlacedIndex = static_cast<int64_t>(*State.PlayerIndex);
        Player.X = State.Motion.Position.X;
        Player.Y = State.Motion.Position.Y;
        Player.Direction = State.Motion.Direction;
        Player.State = &State.Player;
        Player.Motion = &State.Motion;
        Player.TurnTimeout = State.TurnTimeout;
    }
    return WriteSessionLevel(State.Level, State.Objects, State.LiftsAndGates, Player, DifficultyLevel);
}

// The runtime object of a placed object, or null.
inline const FObject* ObjectOf(const FSessionLevelState& State, uint64_t PlacedIndex)
{
    for (const FObject& Object : State.Objects)
    {
        if (Object.PlacedIndex == PlacedIndex)
        {
            return &Object;
        }
    }
    return nullptr;
}
// What a player sees of the level: the objects still in it, each with its
// class, place, direction and strength.
inline std::multiset<std::tuple<std::string, float, float, int32_t, float, float>> VisibleObjects(
    const FSessionLevelState& State)
{
    std::multiset<std::tuple<std::string, float, float, int32_t, float, float>> Result;
    for (uint64_t Index = 0; Index < State.Level.PlacedObjects.size(); ++Index)
    {
        const FPlacedObject& Placed = State.Level.PlacedObjects[Index];
        if (Placed.bRemoved || (State.PlayerIndex && Index == *State.PlayerIndex))
        {
            continue;
        }
        const FObject* Object = ObjectOf(State, Index);
        Result.emplace(Placed.ClassName, Placed.X, Placed.Y, Placed.Dir, Object ? Object->Energy : -1.0f,
                       Object ? Object->Shield : -1.0f);
    }
    return Result;
}

// Every lift and gate with its place, flags and usage count.
inline std::multiset<std::tuple<std::string, float, float, uint32_t, int32_t>> DoorStates(
    const FSessionLevelState& State)
{
    std::multiset<std::tuple<std::string, float, float, uint32_t, int32_t>> Result;
    for (const FLiftGate& Door : State.LiftsAndGates)
    {
        const FPlacedObject& Placed = State.Level.PlacedObjects[Door.PlacedIndex];
        Result.emplace(Placed.ClassName, Placed.X, Placed.Y, Door.Flags, Door.UsageCount);
    }
    return Result;
}

// The first placed object of the class.
inline std::optional<uint64_t> FindPlaced(const FLevel& Level, std::string_view ClassName)
{
    for (uint64_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        if (Level.PlacedObjects[Index].ClassName == ClassName)
        {
            return Index;
        }
    }
    return std::nullopt;
}

inline void TakeItemAt(FSessionLevelState& State, uint64_t Index, std::optional<int32_t> RunningTimeout = {})
{
    const auto Item = ParseItem(State.Level, Index);
    ASSERT_TRUE(Item && Item->Key);
    FInventoryEntry Entry = *Item->Key;
    if (RunningTimeout)
    {
        Entry.Timeout = *RunningTimeout;
    }
    State.Player.Inventory.push_back(Entry);
    State.Level.PlacedObjects[Index].bRemoved = true;
}

inline void TakeItem(FSessionLevelState& State, std::string_view ClassName, std::optional<int32_t> RunningTimeout = {})
{
    const auto Index = FindPlaced(State.Level, ClassName);
    ASSERT_TRUE(Index);
    TakeItemAt(State, *Index, RunningTimeout);
}

// The same keys and code parts; items of one name may come back in another
// order, since a HAVE line names only the class.
inline void ExpectSameInventory(const std::vector<FInventoryEntry>& Read, const std::vector<FInventoryEntry>& Saved)
{
    const auto Facts = [](const std::vector<FInventoryEntry>& Entries)
    {
        std::multiset<
            std::tuple<int32_t, bool, int32_t, int32_t, std::string, bool, int32_t, std::string, float, float>>
            Result;
        for (const FInventoryEntry& Entry : Entries)
        {
            Result.emplace(Entry.Id, Entry.bIsCode, Entry.CodePartId, Entry.CodePartCount, Entry.CodeString,
                           Entry.bHasTimeout, Entry.Timeout, Entry.ClassName, Entry.Position[0], Entry.Position[1]);
        }
        return Result;
    };
    EXPECT_EQ(Facts(Read), Facts(Saved));
}
} // namespace Fixture
