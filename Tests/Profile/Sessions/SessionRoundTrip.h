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
#include "Profile/Sessions/SessionLevel.h"
#include "Resources/Archive/ResourceArchive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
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
} // namespace Fixture
