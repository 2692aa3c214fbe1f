/*
 * Checks that changing difficulty mid-level ends in the same values as starting on that
 * difficulty. Each run loads "cave\t1c1" afresh and builds objects, world and player. It applies a
 * start row of the difficulty table and then any switch rows. It then collects the player's shield
 * and energy values, plus the hunter values of every object marked bDifficultyBase.
 * CheckDifficultySwitches compares each fresh start against runs that reach the same row by a
 * detour, using Agree.
 */
#include "Verify/Checks/LevelScenarioChecks.h"

#include "Game/Build/Difficulty.h"
#include "Game/Build/WorldBuild.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Resources/Archive/ResourceArchive.h"

#include <cmath>
#include <fmt/format.h>
#include <string>

namespace
{
// The per-hunter values a difficulty row can set, read from a seeker or from a turret. An object
// with neither keeps zeros for all but ShieldUpStep.
struct FHunterValues
{
    int32_t ScanDelay = 0;
    float SensorRange = 0.0f;
    float ShieldUpStep = 0.0f;
    int32_t FireDelayOverride = 0;
};

struct FDifficultyValues
{
    float ShieldMax = 0.0f;
    float EnergyMax = 0.0f;
    float ShieldUpStep = 0.0f;
    std::vector<FHunterValues> Hunters;
};

// An absent override reads as 0, so a missing override and an override of 0 compare equal.
int32_t OverrideOf(const FWeaponState& Weapon)
{
    return Weapon.DelayOverride ? static_cast<int32_t>(*Weapon.DelayOverride) : 0;
}

FHunterValues HunterOf(const FObject& Object)
{
    FHunterValues Hunter;
    Hunter.ShieldUpStep = Object.ShieldUpStep;
    if (Object.Mobile && Object.Mobile->Seeker)
    {
        const FSeekerPart& Seeker = *Object.Mobile->Seeker;
        Hunter.ScanDelay = Seeker.Follower.ScanDelay;
        Hunter.SensorRange = Seeker.SensorRange;
        Hunter.FireDelayOverride = OverrideOf(Seeker.Weapon);
    }
    else if (Object.Turret)
    {
        Hunter.ScanDelay = Object.Turret->ScanDelay;
        Hunter.SensorRange = Object.Turret->SensorRange;
        Hunter.FireDelayOverride = OverrideOf(Object.Turret->Weapon);
    }
    return Hunter;
}

// The tolerance is 0.0001 times the larger of |Fresh| and 1. A fresh 50 allows 0.005, while any
// fresh value at or below 1 allows 0.0001.
bool Near(float Switched, float Fresh)
{
    return std::fabs(Switched - Fresh) <= 0.0001f * std::max(std::fabs(Fresh), 1.0f);
}

// Maxima, scan delays, sensor ranges and fire delay overrides must match exactly; only the shield
// step values get Near's tolerance. Hunters are paired by position, so both runs must list them in
// the same object order.
bool Agree(const FDifficultyValues& Fresh, const FDifficultyValues& Switched)
{
    if (Fresh.ShieldMax != Switched.ShieldMax || Fresh.EnergyMax != Switched.EnergyMax ||
        !Near(Switched.ShieldUpStep, Fresh.ShieldUpStep) || Fresh.Hunters.size() != Switched.Hunters.size())
    {
        return false;
    }
    for (size_t Index = 0; Index < Fresh.Hunters.size(); ++Index)
    {
        const FHunterValues& A = Fresh.Hunters[Index];
        const FHunterValues& B = Switched.Hunters[Index];
        if (A.ScanDelay != B.ScanDelay || A.SensorRange != B.SensorRange || !Near(B.ShieldUpStep, A.ShieldUpStep) ||
            A.FireDelayOverride != B.FireDelayOverride)
        {
            return false;
        }
    }
    return true;
}

// Builds "cave\t1c1" without playing any time and applies the start level,
// then each switch.
std::expected<FDifficultyValues, std::string> RunDifficultyPath(const FResourceArchive& Archive,
                                                                const FDifficulty& Table, size_t Start,
                                                                std::span<const size_t> Switches)
{
    std::expected<FLevel, std::string> Level = LoadLevel(Archive, "cave\\t1c1");
    if (!Level)
    {
        return std::unexpected(Level.error());
    }
    const std::optional<uint64_t> PlayerIndex = FindPlayerStart(*Level);
    if (!PlayerIndex)
    {
        return std::unexpected(std::string("no player"));
    }
    std::vector<FObject> Objects = BuildAllObjects(*Level);
    const FPlacedObject Placed = Level->PlacedObjects[*PlayerIndex];
    std::expected<FWorld, std::string> World = BuildWorld(*Level, Placed, Archive, Objects, false);
    if (!World)
    {
        return std::unexpected(World.error());
    }
    FPlayerState Player = BuildPlayerState(Placed);
    Player.Weapons = World->PlayerWeapons;
    // The last argument is true only for the start row and false for every switch.
    ApplyDifficulty(Table.Rows[Start], *World, Objects, Player, true);
    for (const size_t Switch : Switches)
    {
        ApplyDifficulty(Table.Rows[Switch], *World, Objects, Player, false);
    }
    FDifficultyValues Values{Player.ShieldMax, Player.EnergyMax, Player.ShieldUpStep, {}};
    for (const FObject& Object : Objects)
    {
        if (Object.bDifficultyBase)
        {
            Values.Hunters.push_back(HunterOf(Object));
        }
    }
    return Values;
}
} // namespace

FCheckReport CheckDifficultySwitches(const FResourceArchive& Archive)
{
    // A missing difficulty file gives ReadDifficulty an empty view.
    const std::optional<std::vector<uint8_t>> Bytes = Archive.Read("common\\difficulty.3dc");
    const FDifficulty Table = ReadDifficulty(
        Bytes ? std::string_view(reinterpret_cast<const char*>(Bytes->data()), Bytes->size()) : std::string_view());
    size_t Hunters = 0;
    // Rows 0 to 3 are indexed directly, so the table must have at least four rows.
    for (size_t Start = 0; Start < 4; ++Start)
    {
        const auto Fresh = RunDifficultyPath(Archive, Table, Start, {});
        if (!Fresh)
        {
            return std::unexpected(Fresh.error());
        }
        // Overwritten on each pass, so the zero check and the report use the hunter count of the
        // Start 3 run.
        Hunters = Fresh->Hunters.size();
        // Through is the row after Start, wrapping round: Start 3 goes through 0.
        const size_t Through = (Start + 1) % 4;
        for (size_t From = 0; From < 4; ++From)
        {
            // Each switched run applies From, then Through, then Start. For example, Start 1 with
            // From 3 applies rows 3, 2, 1. Four fresh runs plus sixteen switched runs load the
            // level twenty times.
            const size_t Path[] = {Through, Start};
            const auto Switched = RunDifficultyPath(Archive, Table, From, Path);
            if (!Switched)
            {
                return std::unexpected(Switched.error());
            }
            if (!Agree(*Fresh, *Switched))
            {
                return std::unexpected(fmt::format("switching from difficulty {} through {} to {} differs from "
                                                   "starting on {}",
                                                   From, Through, Start, Start));
            }
        }
    }
    if (Hunters == 0)
    {
        return std::unexpected(std::string("no hunter took the difficulty"));
    }
    return fmt::format("difficulty switches match fresh starts for the player and {} hunters", Hunters);
}
