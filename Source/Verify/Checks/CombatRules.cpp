/*
 * Checks two timed systems without level data: timed code pieces returning to the level, and each
 * surprise type starting and then ending. Each check builds a fresh empty world, level and player
 * and drives the update call in fixed steps of 10.
 */
#include "Verify/Checks/CombatCheck.h"

#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Game/Pickups/Surprise.h"
#include "Game/State/Item.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"

#include <fmt/format.h>

namespace
{
// The surprise type whose run must also set the player's invisibility flag.
constexpr uint32_t BonusInvisible = 14;

FMotionProperties DefaultProperties()
{
    FMotionProperties Props;
    Props.Weight = 1.0f;
    Props.Elasticity = 1.0f;
    Props.Grip = 1.0f;
    Props.FrictionFactor = {1.0f, 1.0f};
    Props.Radius = 20.0f;
    return Props;
}

// Starts the surprise on a player with 100 energy and 100 shield and runs 60 updates of 10. It
// then checks that the surprise is current, unless its duration is 1 or less, and for type 14 that
// the player is invisible. A further 2100 updates, 21600 in all, must leave no current or active
// surprise and the player visible.
FCheckOutcome RunSurprise(uint32_t Type)
{
    FWorld World;
    FLevel Level;
    std::vector<FObject> Objects;
    FMessageList Messages;
    FMotionState Motion;
    FMotionProperties Props = DefaultProperties();
    FPlayerState State;
    State.Energy = 100.0f;
    State.Shield = 100.0f;
    StartSurprise(World, State, Type, Messages);
    const auto Run = [&](int Calls)
    {
        for (int Call = 0; Call < Calls; ++Call)
        {
            UpdateSurprises(World, Level, Objects, Motion, 0, Props, State, Messages, 10);
        }
    };
    Run(60);
    if (SurpriseDuration(Type) > 1 && State.Surprise.CurrentType != Type)
    {
        return std::unexpected(fmt::format("surprise {} did not start", Type));
    }
    if (Type == BonusInvisible && !Motion.bInvisible)
    {
        return std::unexpected(std::string("the invisible surprise left the player visible"));
    }
    Run(2100);
    if (State.Surprise.CurrentType != 0 || !State.Surprise.Active.empty() || Motion.bInvisible)
    {
        return std::unexpected(fmt::format("surprise {} did not end", Type));
    }
    return {};
}
} // namespace

// Builds two parts of one code, each tied to a removed placed object, with a timeout of 3000; 310
// calls of 10 reach 3100, past the timeout. Both parts must have left the inventory and both
// placed objects must be back.
FCheckOutcome CheckTimedCode()
{
    FLevel Level;
    Level.PlacedObjects.resize(2);
    Level.PlacedObjects[0].bRemoved = true;
    Level.PlacedObjects[1].bRemoved = true;
    FMessageList Messages;
    FPlayerState Player;
    for (int32_t Part = 1; Part <= 2; ++Part)
    {
        FInventoryEntry Entry;
        Entry.Id = 7;
        Entry.bIsCode = true;
        Entry.CodePartId = Part;
        Entry.CodePartCount = 2;
        Entry.PlacedIndex = static_cast<uint64_t>(Part - 1);
        Entry.bHasTimeout = true;
        Entry.Timeout = 3000;
        Entry.ReactivateAfter = 5000;
        Player.Inventory.push_back(Entry);
    }
    for (int Call = 0; Call < 310; ++Call)
    {
        RegenerateCodes(Player, Level, Messages, 10);
    }
    if (!Player.Inventory.empty() || Level.PlacedObjects[0].bRemoved || Level.PlacedObjects[1].bRemoved)
    {
        return std::unexpected(std::string("a timed code did not go back into the level"));
    }
    return {};
}

// Every type of the surprise table but the random pick (1) and the empty
// bonus (20).
FCheckOutcome CheckEverySurprise()
{
    // Stops at the first type that fails.
    for (uint32_t Type = 2; Type <= 19; ++Type)
    {
        if (FCheckOutcome Outcome = RunSurprise(Type); !Outcome)
        {
            return Outcome;
        }
    }
    return {};
}
