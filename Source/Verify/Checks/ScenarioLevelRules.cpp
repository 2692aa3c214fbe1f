/*
 * Scenario checks that set off explosions or run a level's timers on the shared fixture and then
 * inspect the results. Each check builds a fixture for one level, spawns an effect or simply
 * waits, and calls StepWithPlayer repeatedly. StepWithPlayer advances the world clock and runs
 * ammo, effects and deaths with the fixture's player as the only player. The checks then count
 * things or objects in the world against fixed thresholds. CountWeldSeams also lets FindSeamLevel
 * pick the level for the weld seam check.
 */
#include "Verify/Checks/LevelScenarioChecks.h"

#include "Game/Fx/Fx.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/ObjectBuild.h"
#include "Game/Step/WorldPass.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Services/PlayerView.h"
#include "Verify/Checks/ScenarioFixture.h"
#include "Verify/LevelEntries.h"

#include <cmath>
#include <fmt/format.h>
#include <set>

namespace
{
void StepWithPlayer(FScenarioFixture& Fixture)
{
    // World time advances by the same 14 ms the update is given, and it does so before the update
    // runs.
    Fixture.World.Time += 14;
    const FPlayerView View = Fixture.View();
    UpdateAmmoFxAndDeaths(Fixture.World, 14, Fixture.Terrain, Fixture.Level, Fixture.Objects, std::span(&View, 1),
                          Fixture.Messages);
}

// The first level, in listing order, that loads, has a player start and a
// weld seam.
std::optional<std::string> FindSeamLevel(const FResourceArchive& Archive)
{
    // Level entries are loaded in listing order until one qualifies. Levels that fail to load or
    // lack a player start are skipped rather than failing the check.
    for (const std::string& Name : Archive.ListNames())
    {
        if (!IsLevelEntry(Name))
        {
            continue;
        }
        const std::expected<FLevel, std::string> Level = LoadLevel(Archive, LevelPathOf(Name));
        if (!Level || !FindPlayerStart(*Level))
        {
            continue;
        }
        if (CountWeldSeams(BuildAllObjects(*Level), *Level) > 0)
        {
            return LevelPathOf(Name);
        }
    }
    return std::nullopt;
}

// Opened and Closed are the step clocks at which the Final-PC first stopped blocking damage and
// then first blocked it again; 0 means not yet. bHidden is sampled at the opening step.
struct FFinalPcTimes
{
    int32_t Opened = 0;
    int32_t Closed = 0;
    bool bHidden = false;
};

// True when no attached effect of Owner is visible, which includes the case where Owner has none.
bool OrbitersHidden(const FWorld& World, uint64_t Owner)
{
    for (const FAttachedFx& Fx : World.AttachedFx)
    {
        if (Fx.Owner == Owner && !Fx.bHidden)
        {
            return false;
        }
    }
    return true;
}
} // namespace

uint64_t CountWeldSeams(std::span<const FObject> Objects, const FLevel& Level)
{
    uint64_t Seams = 0;
    for (const FObject& Object : Objects)
    {
        // The class name must equal "soudure" exactly, case included. Objects are counted rather
        // than placed entries, so seams no longer among the objects do not count.
        Seams += Level.PlacedObjects[Object.PlacedIndex].ClassName == "soudure" ? 1 : 0;
    }
    return Seams;
}

FCheckReport CheckBigBoomDebris(const FResourceArchive& Archive)
{
    auto Fixture = BuildScenarioFixture(Archive, "underground\\t1u1", EFixtureOrder::TerrainWorldMotion, false);
    if (!Fixture)
    {
        return std::unexpected(Fixture.error());
    }
    if (auto Loaded = LoadFxClass(Fixture->World, Fixture->Level, Archive, "big-boom"); !Loaded)
    {
        return std::unexpected(Loaded.error());
    }
    // The blast goes off at the player's own screen position.
    const FVector2 At = Fixture->Motion.Position;
    Fixture->World.SpawnFx("big-boom", At.X, At.Y, 0.0f, 0.0f, 0.0f);
    // 36 steps of 14 ms, 504 ms of world time.
    for (int Step = 0; Step < 36; ++Step)
    {
        StepWithPlayer(*Fixture);
    }
    uint64_t Pieces = 0;
    uint64_t Trails = 0;
    std::set<int32_t> Directions;
    for (const FThing& Thing : Fixture->World.Things)
    {
        // Things without motion count as smoke trails. Moving things count as pieces only once
        // they are more than 20 units from the blast point.
        if (!Thing.Motion)
        {
            ++Trails;
        }
        else if (std::hypot(Thing.Motion->State.Position.X - At.X, Thing.Motion->State.Position.Y - At.Y) > 20.0f)
        {
            ++Pieces;
            Directions.insert(Thing.Motion->State.Direction);
        }
    }
    // Passing needs pieces in at least 3 distinct directions and at least one trail.
    if (Directions.size() < 3 || Trails < 1)
    {
        return std::unexpected(
            fmt::format("{} pieces flew off in {} directions, {} smoke trails", Pieces, Directions.size(), Trails));
    }
    return fmt::format("a Big-Boom threw {} pieces in {} directions, with {} smoke trails", Pieces, Directions.size(),
                       Trails);
}

FCheckReport CheckWeldSeams(const FResourceArchive& Archive)
{
    const std::optional<std::string> Path = FindSeamLevel(Archive);
    if (!Path)
    {
        return std::unexpected(std::string("no level has weld seams"));
    }
    auto Fixture = BuildScenarioFixture(Archive, *Path, EFixtureOrder::TerrainWorldMotion, false);
    if (!Fixture)
    {
        return std::unexpected(Fixture.error());
    }
    const uint64_t Seams = CountWeldSeams(Fixture->Objects, Fixture->Level);
    const auto Seam = std::find_if(Fixture->Objects.begin(), Fixture->Objects.end(),
                                   [&](const FObject& Object)
                                   { return Fixture->Level.PlacedObjects[Object.PlacedIndex].ClassName == "soudure"; });
    if (Seam->Explosions.empty())
    {
        return std::unexpected(std::string("a seam has no explosion"));
    }
    // Only the first seam's first explosion is set off, at the seam's position and altitude, with
    // that explosion's damage and damage zone.
    const FExplosionSpec Blast = Seam->Explosions.front();
    Fixture->World.SpawnFx(Blast.BoomFx, Seam->Motion.Position.X, Seam->Motion.Position.Y, Seam->Altitude, Blast.Damage,
                           Blast.DamageZone);
    // 215 steps of 14 ms, 3010 ms of world time.
    for (int Step = 0; Step < 215; ++Step)
    {
        StepWithPlayer(*Fixture);
    }
    // Gone counts the seams no longer among the objects after the run; at least two are needed to
    // pass.
    const uint64_t Gone = Seams - CountWeldSeams(Fixture->Objects, Fixture->Level);
    if (Gone < 2)
    {
        return std::unexpected(fmt::format("{} of {} weld seams went off in {}", Gone, Seams, Fixture->Level.Name));
    }
    return fmt::format("{} of {} weld seams in {} went off in a chain", Gone, Seams, Fixture->Level.Name);
}

FCheckReport CheckFinalPcOrbiters(const FResourceArchive& Archive)
{
    auto Fixture = BuildScenarioFixture(Archive, "cpu\\t3p2", EFixtureOrder::TerrainWorldMotion, false);
    if (!Fixture)
    {
        return std::unexpected(Fixture.error());
    }
    const auto FinalPc = std::find_if(Fixture->Objects.begin(), Fixture->Objects.end(),
                                      [](const FObject& Object) { return Object.bFinalObject != 0; });
    // With no final object the owner is all bits set, so the orbiter count comes out 0 and the
    // check fails there.
    const uint64_t Owner = FinalPc == Fixture->Objects.end() ? ~uint64_t{0} : FinalPc->PlacedIndex;
    const uint64_t Orbiters = CountAttachedFxOfOwner(Fixture->World.AttachedFx, Owner);
    if (Orbiters != 15)
    {
        return std::unexpected(fmt::format("the Final-PC has {} orbiters", Orbiters));
    }
    FFinalPcTimes Times;
    // Clock tracks the step count: 14 at the first step and 12992 at the last, over 928 steps.
    for (int32_t Clock = 14; Clock <= 13000; Clock += 14)
    {
        StepWithPlayer(*Fixture);
        // The Final-PC is looked up again by placed index on each step; finding no object means it
        // was destroyed.
        const FObject* Pc = FindObjectOf(Fixture->Objects, Owner);
        if (Pc == nullptr)
        {
            return std::unexpected(std::string("the Final-PC was destroyed"));
        }
        // Opening is the first step at which damage is not blocked; closing is the first blocked
        // step after that.
        if (Times.Opened == 0 && !Pc->bDamageBlocked)
        {
            Times.Opened = Clock;
            Times.bHidden = OrbitersHidden(Fixture->World, Owner);
        }
        else if (Times.Opened != 0 && Times.Closed == 0 && Pc->bDamageBlocked)
        {
            Times.Closed = Clock;
        }
    }
    // Clock moves in 14 ms steps, so each window holds exactly one clock value: opening must come
    // at 10010, and closing then at 12012.
    const bool bOnTime = Times.Opened >= 10000 && Times.Opened <= 10014 && Times.Closed >= Times.Opened + 2000 &&
                         Times.Closed <= Times.Opened + 2014 && Times.bHidden;
    if (!bOnTime)
    {
        return std::unexpected(fmt::format("the Final-PC opened at {} ms, hid its orbiters {}, and closed at {} ms",
                                           Times.Opened, Times.bHidden, Times.Closed));
    }
    // The last number is the world's total of attached effects, not only the Final-PC's.
    return fmt::format("the Final-PC's {} orbiters open it at {} ms and close it at {} ms, {} orbiters in all", 15,
                       Times.Opened, Times.Closed, Fixture->World.AttachedFx.size());
}
