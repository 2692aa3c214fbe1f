/*
 * Builds a player craft's starting state from its placed object's class block, and finds where a
 * level's player starts. Energy and shield come from the class's Energy and Shield children, and
 * plain top-level Energy and Shield keys override the initial amounts. The ammunition stock comes
 * from the class's ADD Ammo children, in block order.
 */
#include "Game/State/PlayerState.h"

#include "Game/Level/Level.h"
#include "Game/State/ClassKeys.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Values/ValueParsers.h"

#include <tuple>

namespace
{
std::vector<FAmmoEntry> ParseAmmoStock(const FBlock& Class)
{
    std::vector<FAmmoEntry> Stock;
    for (const FBlock& Child : Class.Children)
    {
        if (Child.Keyword == "ADD" && Child.Name == "Ammo")
        {
            Stock.push_back(
                {std::string(Child.Get("Name")), ReadBlockFloat(&Child, "Count"), ReadBlockFloat(&Child, "Max")});
        }
    }
    return Stock;
}

float PlayerWeight(const FBlock& Class)
{
    const float Weight = ReadBlockFloat(Class.FindChild("Weight"), "Initial");
    // A weight that reads as 0 falls back to 1, so the weight used for pushes is never zero.
    return Weight != 0.0f ? Weight : 1.0f;
}
} // namespace

FPlayerState BuildPlayerState(const FPlacedObject& Placed)
{
    const FBlock& Class = Placed.Class;
    FPlayerState State;
    State.Energy = ReadChildFloat(Class, "Energy", "Initial");
    State.EnergyMax = ReadChildFloat(Class, "Energy", "Max");
    State.Shield = ReadChildFloat(Class, "Shield", "Initial");
    State.ShieldMax = ReadChildFloat(Class, "Shield", "Max");
    State.ShieldMin = ReadChildFloat(Class, "Shield", "Min");
    State.Absorption = ParseAbsorptionTable(Class);
    State.Weight = PlayerWeight(Class);
    State.ShieldUpStep = ReadBlockFloat(&Class, "Shield-up-step");
    // This runs after the Initial reads, so a parsable top-level value replaces them; an absent or
    // unparsable value leaves them as they are.
    if (const auto Energy = ParseFloat(Class.Get("Energy")))
    {
        State.Energy = *Energy;
    }
    if (const auto Shield = ParseFloat(Class.Get("Shield")))
    {
        State.Shield = *Shield;
    }
    State.Ammo = ParseAmmoStock(Class);
    return State;
}

std::optional<uint64_t> FindPlayerStart(const FLevel& Level)
{
    std::optional<uint64_t> Best;
    std::tuple<uint32_t, uint32_t> BestTile;
    for (uint64_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        const FPlacedObject& Placed = Level.PlacedObjects[Index];
        if (Placed.bRemoved || Placed.Behaviour != "Player")
        {
            continue;
        }
        // The tuple compares Y / 32 before X / 64, so rows win over columns. Example: (X 100, Y
        // 40) gives (1, 1) and (X 10, Y 50) gives (1, 0), so the second object is chosen.
        const std::tuple<uint32_t, uint32_t> Tile{TruncateToUInt32(Placed.Y) / 32, TruncateToUInt32(Placed.X) / 64};
        // Strict less keeps the earlier index when two tiles are equal. BestTile is only read once
        // Best is set.
        if (!Best || Tile < BestTile)
        {
            Best = Index;
            BestTile = Tile;
        }
    }
    return Best;
}
