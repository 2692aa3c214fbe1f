/*
 * For each level it spawns an extra object, removes some objects, toggles doors, and stirs motion
 * on an enemy, a thing and a wreck. It then gives the player changed ammo, motion and a carried
 * key, and writes everything as session text at difficulty 2. ReadBack loads that text through the
 * level loader, recovers the player and the key, and writes it again; both texts must hold the
 * same CREATE-OBJECT blocks in any order. Tallies count passing levels, their objects, and how
 * many texts contain each SeenTexts marker.
 */
#include "Verify/Checks/SessionRoundTrip.h"

#include "Game/Level/Level.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/Physics/Motion.h"
#include "Game/State/Item.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Profile/Sessions/LevelText/SessionLevel.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Values/ValueParsers.h"
#include "Verify/Checks/LevelSweep.h"
#include "Verify/Checks/SessionsCheck.h"

#include <fmt/format.h>

namespace
{
// Markers searched for in each written text; Tallies.Seen counts them in this order.
constexpr std::array<std::string_view, 6> SeenTexts{
    "\tInertia\t",       "\tThrust\t", "\tTurn-timeout\t", "\tBanking-level\t", "\tInter-frame\t= 3, 5\n",
    "\tOnly-base\t= 1\n"};
// Nonzero inertia given to stirred objects and to the player, so motion has to be written.
constexpr FVector2 Stir{1.25f, -0.5f};

// Returns the first class of the level that passes IsCarriedKeyCandidate, or nullptr.
const FBlock* FindKeyCandidate(const FLevel& Level)
{
    for (const auto& [Name, Class] : Level.Classes)
    {
        if (IsCarriedKeyCandidate(Level, Name, Class))
        {
            return &Class;
        }
    }
    return nullptr;
}

bool GivesTwoPieces(const FPlacedObject& Placed)
{
    // A missing or unparsable Two-pieces value counts as false, the same as 0.
    const std::optional<float> Value = ParseFloat(Placed.Class.Get("Two-pieces"));
    return Value && *Value != 0.0f;
}

// A moving, turned and tilted enemy, a moving thing and a wreck.
void StirObjects(FLevel& Level, std::vector<FObject>& Objects)
{
    bool bEnemy = false;
    bool bThing = false;
    bool bWreck = false;
    for (FObject& Object : Objects)
    {
        FPlacedObject& Placed = Level.PlacedObjects[Object.PlacedIndex];
        if (Placed.bRemoved)
        {
            continue;
        }
        // Each flag picks only the first non-removed object that qualifies, and one object may
        // serve as both the thing and the wreck.
        if (!bEnemy && Object.Mobile)
        {
            bEnemy = true;
            Object.Motion.Inertia = Stir;
            Object.Motion.Thrust += 1.0f;
            Object.Motion.Heading = 3;
            Object.Motion.TargetHeading = 5;
            Object.Props.TurnTimeout += 7;
            Object.Mobile->BankingLevel = 4;
        }
        if (!bThing && !Object.Mobile && !Object.Generator)
        {
            bThing = true;
            Object.Motion.Inertia = Stir;
        }
        if (!bWreck && GivesTwoPieces(Placed))
        {
            bWreck = true;
            Placed.bOnlyBase = true;
            Object.ShieldUpStep = 0.0f;
        }
    }
}

struct FWrittenPlayer
{
    FPlayerState State;
    FMotionState Motion;
    int32_t TurnTimeout = 0;
};

// Builds the player from its placed object and lowers the first ammo count by one, not below 0. It
// adds the key candidate at the player's position. When motion properties parse, it raises the
// turn timeout by 7; otherwise the motion stays default and the timeout stays 0.
FWrittenPlayer StirPlayer(const FPlacedObject& Placed, const FBlock* KeyCandidate)
{
    FWrittenPlayer Player;
    Player.State = BuildPlayerState(Placed);
    if (!Player.State.Ammo.empty())
    {
        Player.State.Ammo.front().Count = std::max(0.0f, Player.State.Ammo.front().Count - 1.0f);
    }
    if (KeyCandidate != nullptr)
    {
        FInventoryEntry Key;
        Key.ClassName = std::string(KeyCandidate->Get("Name"));
        Key.Position = {Placed.X, Placed.Y};
        Player.State.Inventory.push_back(Key);
    }
    if (const auto Props = ParsePlacedMotionProperties(Placed))
    {
        Player.Motion = MakeMotionState(Placed, *Props);
        Player.TurnTimeout = Props->TurnTimeout + 7;
    }
    Player.Motion.Inertia = Stir;
    Player.Motion.Heading = 5;
    return Player;
}

// The player of a loaded session: the object that carries items, else the start.
std::optional<uint64_t> LoadedPlayer(const FLevel& Level, const std::vector<std::vector<uint64_t>>& Carried)
{
    // Returns the first index with carried items; the player start is used only when nothing
    // carries items.
    for (size_t Index = 0; Index < Carried.size(); ++Index)
    {
        if (!Carried[Index].empty())
        {
            return Index;
        }
    }
    return FindPlayerStart(Level);
}

// Rebuilds objects and doors from the loaded level and writes them at difficulty 2 with the
// recovered inventory. It uses the placed direction and the unstirred turn timeout from the
// properties.
std::expected<std::string, std::string> Rewrite(const FResourceArchive& Archive, FLevel& Loaded, uint64_t PlayerIndex,
                                                const FPlayerState& State)
{
    std::vector<FObject> Objects = BuildAllObjects(Loaded);
    const auto LiftsAndGates = ParseLiftsAndGates(Loaded, Archive, Objects);
    if (!LiftsAndGates)
    {
        return std::unexpected(LiftsAndGates.error());
    }
    const FPlacedObject& Placed = Loaded.PlacedObjects[PlayerIndex];
    FMotionState Motion;
    int32_t TurnTimeout = 0;
    if (const auto Props = ParsePlacedMotionProperties(Placed))
    {
        Motion = MakeMotionState(Placed, *Props);
        TurnTimeout = Props->TurnTimeout;
    }
    const FSessionPlayer Player{
        static_cast<int64_t>(PlayerIndex), Placed.X, Placed.Y, Placed.Dir, &State, &Motion, TurnTimeout};
    return WriteSessionLevel(Loaded, Objects, *LiftsAndGates, Player, 2);
}

struct FWrittenSession
{
    std::string Text;
    size_t Inventory = 0;
};

// Nothing when the level was skipped (no spawn, no player).
std::expected<std::optional<FWrittenSession>, std::string> WriteStirredSession(const FResourceArchive& Archive,
                                                                               FLevel& Level, const std::string& Path)
{
    // The first object is copied by value, because spawning adds to PlacedObjects, which may move
    // its elements.
    const FPlacedObject First = Level.PlacedObjects.front();
    if (!SpawnPlacedObject(Level, First.ClassName, First.X + 10.0f, First.Y))
    {
        return std::nullopt;
    }
    const std::optional<uint64_t> PlayerIndex = FindPlayerStart(Level);
    if (!PlayerIndex)
    {
        return std::nullopt;
    }
    const FBlock* KeyCandidate = FindKeyCandidate(Level);
    for (size_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        FPlacedObject& Placed = Level.PlacedObjects[Index];
        // Removes every seventh object (indices 6, 13, 20, …) except players, and clears bRemoved
        // on all the others.
        Placed.bRemoved = Index % 7 == 6 && Placed.Behaviour != "Player";
    }
    std::vector<FObject> Objects = BuildAllObjects(Level);
    auto LiftsAndGates = ParseLiftsAndGates(Level, Archive, Objects);
    if (!LiftsAndGates)
    {
        return std::unexpected(fmt::format("{}: {}", Path, LiftsAndGates.error()));
    }
    for (FLiftGate& Door : *LiftsAndGates)
    {
        // The Open flag is flipped and the usage count raised, so door state differs from what a
        // fresh level holds.
        Door.Flags ^= FLiftGate::Open;
        Door.UsageCount += 1;
    }
    StirObjects(Level, Objects);
    const FPlacedObject& Placed = Level.PlacedObjects[*PlayerIndex];
    const FWrittenPlayer Player = StirPlayer(Placed, KeyCandidate);
    const FSessionPlayer Writer{
        static_cast<int64_t>(*PlayerIndex), Placed.X, Placed.Y, 1, &Player.State, &Player.Motion, Player.TurnTimeout};
    // The inventory size is kept so the reload can be checked for the carried key.
    return FWrittenSession{WriteSessionLevel(Level, Objects, *LiftsAndGates, Writer, 2), Player.State.Inventory.size()};
}

FCheckOutcome ReadBack(const FResourceArchive& Archive, const std::string& Path, const std::string& Written,
                       size_t WrittenInventory, FSessionTallies& Tallies)
{
    std::expected<FLevel, std::string> Loaded = LoadLevel(Archive, Path, Written);
    if (!Loaded)
    {
        return std::unexpected(fmt::format("{}: the session does not load: {}", Path, Loaded.error()));
    }
    const std::vector<std::vector<uint64_t>> Carried = AttachCarriedItems(*Loaded);
    const std::optional<uint64_t> PlayerIndex = LoadedPlayer(*Loaded, Carried);
    // The difficulty must come back as exactly 2, the value both writes use.
    if (!PlayerIndex || Loaded->Difficulty != std::optional<int32_t>(2))
    {
        return std::unexpected(fmt::format("{}: the session lost its player or difficulty", Path));
    }
    FPlayerState State = BuildPlayerState(Loaded->PlacedObjects[*PlayerIndex]);
    if (*PlayerIndex < Carried.size())
    {
        for (const uint64_t Item : Carried[*PlayerIndex])
        {
            // Only carried items that parse as keys go back into the inventory.
            if (const std::optional<FItem> Parsed = ParseItem(*Loaded, Item); Parsed && Parsed->Key)
            {
                State.Inventory.push_back(*Parsed->Key);
            }
        }
    }
    if (State.Inventory.size() != WrittenInventory)
    {
        return std::unexpected(fmt::format("{}: the carried key is lost", Path));
    }
    const std::expected<std::string, std::string> Again = Rewrite(Archive, *Loaded, *PlayerIndex, State);
    // Both texts are split into sorted CREATE-OBJECT blocks, so a change in block order alone does
    // not fail.
    if (!Again || SplitCreateObjectBlocks(Written) != SplitCreateObjectBlocks(*Again))
    {
        return std::unexpected(fmt::format("{}: the loaded session writes differently", Path));
    }
    ++Tallies.Levels;
    Tallies.Objects += Loaded->PlacedObjects.size();
    for (size_t Index = 0; Index < SeenTexts.size(); ++Index)
    {
        Tallies.Seen[Index] += Written.find(SeenTexts[Index]) != std::string::npos ? 1 : 0;
    }
    return {};
}
} // namespace

FCheckOutcome RoundTripEveryLevel(const FResourceArchive& Archive, FSessionTallies& Tallies)
{
    return SweepLevels(
        Archive,
        [&](const std::string&, const std::string& Path, FLevel& Level) -> FCheckOutcome
        {
            // A level with no objects fails, because WriteStirredSession copies the first placed
            // object.
            if (Level.PlacedObjects.empty())
            {
                return std::unexpected(fmt::format("{}: no objects", Path));
            }
            const auto Written = WriteStirredSession(Archive, Level, Path);
            if (!Written)
            {
                return std::unexpected(Written.error());
            }
            // Skipped levels, with no spawn or no player, pass without adding to the tallies.
            if (!*Written)
            {
                return {};
            }
            return ReadBack(Archive, Path, (*Written)->Text, (*Written)->Inventory, Tallies);
        },
        EFailureName::Path);
}
