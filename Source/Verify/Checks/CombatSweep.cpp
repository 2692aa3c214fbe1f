/*
 * Sweeps every level entry that has a placed player and puts the player through a fixed combat
 * routine, adding to one FCombatTallies. On each level the player spins and fires, throws a ring
 * of grenades, fights the two duels, wrecks a two-piece turret and lets the generators run. One
 * fixture serves all stages, so each stage starts from the world the previous one left. The first
 * failing stage ends the sweep with its message, leaving the tallies as far as they got.
 */
#include "Verify/Checks/CombatCheck.h"

#include "Game/Ai/TurretAi.h"
#include "Game/Build/Generator.h"
#include "Game/Combat/Weapons.h"
#include "Game/Fx/Fx.h"
#include "Game/Physics/Motion.h"
#include "Game/Step/WorldPass.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"
#include "Services/PlayerView.h"
#include "Verify/Checks/CombatLevel.h"
#include "Verify/LevelEntries.h"

#include <algorithm>
#include <fmt/format.h>

namespace
{
// Each step is 14, so 429 steps cover 6006, 179 cover 2506 and 1429 cover 20006.
constexpr int SpinSteps = 429;
constexpr int GrenadeSteps = 179;
constexpr int GeneratorSteps = 1429;

uint64_t Growth(size_t Before, size_t After)
{
    return After > Before ? After - Before : 0;
}

// False when no effect class of that name is found.
bool HasLiveFx(const FWorld& World, std::string_view ClassName)
{
    const std::optional<uint64_t> Class = FindFxClass(World, ClassName);
    return Class &&
           std::any_of(World.Fx.begin(), World.Fx.end(), [&](const FFx& Fx) { return Fx.ClassIndex == *Class; });
}

// Each step turns the player, advances time, fires the weapon, updates turrets and runs one frame
// of ammo, effects and deaths. Before is reset between phases so player shots, turret shots and
// new effects are counted apart. The view is taken before the motion step, so turrets see the
// player as it was at the start of the step. The level fails only if the player fired in no step
// at all.
FCheckOutcome Spin(FScenarioFixture& Fixture, const std::string& Entry, FCombatTallies& Tallies)
{
    const FControlCommand Turn{1, 0, 0.0f, {}};
    uint64_t Shots = 0;
    for (int Step = 0; Step < SpinSteps; ++Step)
    {
        const FPlayerView View = Fixture.View();
        StepMotion(Fixture.Motion, Fixture.Props, Turn, 14, Fixture.Terrain, Fixture.Level, Fixture.Objects, nullptr,
                   nullptr);
        Fixture.World.Time += 14;
        size_t Before = Fixture.World.Ammo.size();
        UseWeapon(Fixture.World, true, Fixture.Motion, Fixture.Level.PlacedObjects[Fixture.PlayerIndex],
                  Fixture.PlayerIndex, 64.0f, Fixture.Player, Fixture.Messages, true);
        Shots += Growth(Before, Fixture.World.Ammo.size());
        Before = Fixture.World.Ammo.size();
        UpdateTurrets(Fixture.World, 14, Fixture.Terrain, Fixture.Level, Fixture.Objects,
                      std::span<const FPlayerView>(&View, 1));
        Tallies.SpinTurretShots += Growth(Before, Fixture.World.Ammo.size());
        Before = Fixture.World.Fx.size();
        UpdateAmmoFxDeathsFrame(Fixture.World, Fixture.Terrain, Fixture.Level, Fixture.Objects, View, Fixture.Messages);
        Tallies.Effects += Growth(Before, Fixture.World.Fx.size());
    }
    if (Shots == 0)
    {
        return std::unexpected(fmt::format("{}: the player never fired", Entry));
    }
    Tallies.PlayerShots += Shots;
    return {};
}

// Fires one grenade in each of the 24 directions at once, each from a fresh weapon state and a
// stock of 24. A level whose grenade launcher class does not load is skipped without failure. Ammo
// is cleared before and after, so only these grenades are counted. A spark seen at any step counts
// the level once, and bounced grenades are those still in the ammo list after the last step.
FCheckOutcome ThrowGrenades(FScenarioFixture& Fixture, const std::string& Entry, FCombatTallies& Tallies)
{
    const std::expected<uint64_t, std::string> Class =
        LoadWeaponClass(Fixture.World, Fixture.Level, "Grenade-Launcher");
    if (!Class)
    {
        return {};
    }
    FWorld& World = Fixture.World;
    World.Ammo.clear();
    const FWeaponClass Weapon = World.WeaponClasses[*Class];
    for (int Direction = 0; Direction < 24; ++Direction)
    {
        FWeaponState State;
        State.ClassIndex = *Class;
        State.LastShotTime = 0;
        FFireOrigin Origin;
        Origin.Position = Fixture.Motion.Position;
        Origin.Direction = Direction;
        Origin.Size = 64.0f;
        Origin.Owner = Fixture.PlayerIndex;
        FAmmoEntry Stock{ToLowerAscii(Weapon.AmmoName), 24.0f, 24.0f};
        FireWeapon(World, State, Origin, &Stock);
    }
    if (!HasLiveFx(World, Weapon.SmokeFx))
    {
        return std::unexpected(
            fmt::format("{}: a grenade throw left no {} at the muzzle", Entry, ToLowerAscii(Weapon.SmokeFx)));
    }
    bool bSpark = false;
    for (int Step = 0; Step < GrenadeSteps; ++Step)
    {
        World.Time += 14;
        UpdateAmmoFxDeathsFrame(World, Fixture.Terrain, Fixture.Level, Fixture.Objects, Fixture.View(),
                                Fixture.Messages);
        bSpark = bSpark || HasLiveFx(World, "small-metal-bounce-spark");
    }
    Tallies.SparkingLevels += bSpark ? 1 : 0;
    Tallies.GrenadesBounced += CountBouncedAmmo(World.Ammo);
    World.Ammo.clear();
    return {};
}

FObject* FindByPlacedIndex(std::vector<FObject>& Objects, uint64_t PlacedIndex)
{
    const auto Found = std::find_if(Objects.begin(), Objects.end(),
                                    [&](const FObject& Object) { return Object.PlacedIndex == PlacedIndex; });
    return Found == Objects.end() ? nullptr : &*Found;
}

// Zeroes the object's energy and marks it hit, then runs one frame so the death takes effect; the
// frame still runs when no object has that placed index.
void KillOnce(FScenarioFixture& Fixture, uint64_t PlacedIndex)
{
    if (FObject* Object = FindByPlacedIndex(Fixture.Objects, PlacedIndex))
    {
        Object->Energy = 0.0f;
        Object->bHit = 1;
    }
    UpdateAmmoFxDeathsFrame(Fixture.World, Fixture.Terrain, Fixture.Level, Fixture.Objects, Fixture.View(),
                            Fixture.Messages);
}

// The first live turret, if its class splits it in two, dies twice: first
// into a wreck, then for good.
FCheckOutcome WreckTurret(FScenarioFixture& Fixture, const std::string& Entry, FCombatTallies& Tallies)
{
    const auto Turret =
        std::find_if(Fixture.Objects.begin(), Fixture.Objects.end(),
                     [&](const FObject& Object)
                     { return Object.Turret && !Fixture.Level.PlacedObjects[Object.PlacedIndex].bOnlyBase; });
    if (Turret == Fixture.Objects.end())
    {
        return {};
    }
    // Only a turret whose class has a nonzero Two-pieces value is wrecked; a missing or unparsable
    // value skips it.
    const uint64_t PlacedIndex = Turret->PlacedIndex;
    const std::optional<float> TwoPieces = ParseFloat(Fixture.Level.PlacedObjects[PlacedIndex].Class.Get("Two-pieces"));
    if (!TwoPieces || *TwoPieces == 0.0f)
    {
        return {};
    }
    KillOnce(Fixture, PlacedIndex);
    const FPlacedObject& First = Fixture.Level.PlacedObjects[PlacedIndex];
    // After the first death the placed object must stay in the level with only its base left; the
    // second death must remove it.
    if (!First.bOnlyBase || First.bRemoved)
    {
        return std::unexpected(fmt::format("{}: a destroyed turret left no wreck", Entry));
    }
    ++Tallies.Wrecked;
    KillOnce(Fixture, PlacedIndex);
    if (!Fixture.Level.PlacedObjects[PlacedIndex].bRemoved)
    {
        return std::unexpected(fmt::format("{}: a turret wreck survived its second death", Entry));
    }
    return {};
}

void BreedGenerators(FScenarioFixture& Fixture, FCombatTallies& Tallies)
{
    // Puts the player back at its placed start before the generators run.
    Fixture.Motion = MakeMotionState(Fixture.Level.PlacedObjects[Fixture.PlayerIndex], Fixture.Props);
    for (const FObject& Object : Fixture.Objects)
    {
        Tallies.Generators += Object.Generator && !Fixture.Level.PlacedObjects[Object.PlacedIndex].bRemoved ? 1 : 0;
    }
    const FPlayerView View = Fixture.View();
    const std::span<const FPlayerView> Players(&View, 1);
    MarkBlockedGenerators(Fixture.Level, Fixture.Objects, Players);
    for (int Step = 0; Step < GeneratorSteps; ++Step)
    {
        UpdateGenerators(Fixture.World, Fixture.Level, Fixture.Objects, Players, 14);
    }
    // Births counts distinct parent generators, so a generator with several children counts once.
    std::set<uint64_t> Parents;
    for (const FObject& Object : Fixture.Objects)
    {
        if (Object.ParentGenerator)
        {
            Parents.insert(*Object.ParentGenerator);
        }
    }
    Tallies.Births += Parents.size();
}

// A level is counted only after the spin and grenade stages pass. Destroyed is how many fewer
// objects remain after the duels than at the start; dropped objects are counted and cleared before
// the generators run.
FCheckOutcome FightOnLevel(FScenarioFixture& Fixture, const std::string& Entry, FCombatTallies& Tallies)
{
    const size_t ObjectsAtStart = Fixture.Objects.size();
    if (FCheckOutcome Spun = Spin(Fixture, Entry, Tallies); !Spun)
    {
        return Spun;
    }
    if (FCheckOutcome Thrown = ThrowGrenades(Fixture, Entry, Tallies); !Thrown)
    {
        return Thrown;
    }
    FightTurretDuel(Fixture, Tallies);
    FightCopDuel(Fixture, Tallies);
    ++Tallies.Levels;
    Tallies.Destroyed += Growth(Fixture.Objects.size(), ObjectsAtStart);
    if (FCheckOutcome Wreck = WreckTurret(Fixture, Entry, Tallies); !Wreck)
    {
        return Wreck;
    }
    Tallies.Dropped += Fixture.World.NewPlacedObjects.size();
    Fixture.World.NewPlacedObjects.clear();
    BreedGenerators(Fixture, Tallies);
    return {};
}
} // namespace

uint64_t CountBouncedAmmo(std::span<const FAmmo> Ammo)
{
    return static_cast<uint64_t>(
        std::count_if(Ammo.begin(), Ammo.end(), [](const FAmmo& Shot) { return Shot.BounceCount != 0; }));
}

FCheckOutcome SweepCombatLevels(const FResourceArchive& Archive, FCombatTallies& Tallies)
{
    // Entries are taken in the archive's listing order. Non-level entries and levels without a
    // player are skipped, and a fixture build error ends the sweep.
    for (const std::string& Name : Archive.ListNames())
    {
        if (!IsLevelEntry(Name))
        {
            continue;
        }
        auto Fixture = BuildCombatFixture(Archive, Name, LevelPathOf(Name));
        if (!Fixture)
        {
            return std::unexpected(Fixture.error());
        }
        if (!*Fixture)
        {
            continue;
        }
        if (FCheckOutcome Fought = FightOnLevel(**Fixture, Name, Tallies); !Fought)
        {
            return Fought;
        }
    }
    return {};
}
