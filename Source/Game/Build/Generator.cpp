/*
 * Runs the generators. UpdateGenerators walks the objects by index and steps each generator that
 * can still give birth. A step counts down; once the wait is over, a blocked generator keeps
 * waiting. A closed generator opens for BirthDuration, and an open one places its product, appends
 * it, and closes for BirthDelay. Generator.bActive and Object.bInactive are kept opposite to each
 * other. MarkBlockedGenerators sets that starting state, and co-op clients do not run generators
 * at all.
 */
#include "Game/Build/Generator.h"

#include "Game/Build/WorldBuild.h"
#include "Game/Level/Level.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Resources/Values/ValueParsers.h"
#include "Services/ProcessGlobals.h"

#include <optional>

namespace
{
bool CanStillGiveBirth(const FLevel& Level, const FObject& Object)
{
    const FGeneratorPart& Generator = *Object.Generator;
    // A generator whose placed entry was removed stops.
    if (Object.PlacedIndex < Level.PlacedObjects.size() && Level.PlacedObjects[Object.PlacedIndex].bRemoved)
    {
        return false;
    }
    // A negative MaxBirths means there is no limit.
    if (Generator.MaxBirths >= 0 && Generator.MaxBirths <= Generator.Births)
    {
        return false;
    }
    // A generator with both timings at 0, or with no product, never gives birth.
    return !(Generator.BirthDelay == 0 && Generator.BirthDuration == 0) && !Generator.Product.empty();
}

float EnergyMaxOf(const FLevel& Level, const FObject& Object)
{
    if (Object.PlacedIndex >= Level.PlacedObjects.size())
    {
        return 0.0f;
    }
    const FBlock* Energy = Level.PlacedObjects[Object.PlacedIndex].Class.FindChild("Energy");
    if (Energy == nullptr)
    {
        return 0.0f;
    }
    // 0 when the class has no Energy block or its Max does not parse, so such a generator is never
    // stressed.
    return ParseFloat(Energy->Get("Max")).value_or(0.0f);
}

// A damaged stressable generator counts its waits down twice as fast.
void CountDown(const FLevel& Level, FObject& Object, int32_t ElapsedMs)
{
    FGeneratorPart& Generator = *Object.Generator;
    const bool bStressed = Generator.bStressable && EnergyMaxOf(Level, Object) > Object.Energy;
    // For example, with a countdown of 30 and 20 ms elapsed, the countdown becomes 10, or -10 when
    // stressed.
    Generator.Countdown -= bStressed ? 2 * ElapsedMs : ElapsedMs;
}

// The product as a placed object and a runtime object, armed; nothing when
// any part fails, and then the level keeps no trace of the attempt.
std::optional<std::pair<uint64_t, FObject>> MakeProduct(FWorld& World, FLevel& Level, const FObject& Generator)
{
    const std::optional<size_t> Placed = SpawnPlacedObject(Level, Generator.Generator->Product,
                                                           Generator.Motion.Position.X, Generator.Motion.Position.Y);
    if (!Placed)
    {
        return std::nullopt;
    }
    std::optional<FObject> Product = BuildObject(Level, *Placed);
    if (Product)
    {
        Product->ParentGenerator = Generator.PlacedIndex;
        if (ParseObjectWeapons(World, Level, Level.PlacedObjects[*Placed], *Product))
        {
            return std::make_pair(static_cast<uint64_t>(*Placed), std::move(*Product));
        }
    }
    Level.PlacedObjects.pop_back();
    return std::nullopt;
}

void StepGenerator(FWorld& World, FLevel& Level, std::vector<FObject>& Objects, std::span<const FPlayerView> Players,
                   size_t Index, int32_t ElapsedMs)
{
    FObject& Object = Objects[Index];
    FGeneratorPart& Generator = *Object.Generator;
    // Once the elapsed time reaches the countdown, the countdown stops falling. A blocked
    // generator then retries on every step until it is free.
    if (ElapsedMs < Generator.Countdown)
    {
        CountDown(Level, Object, ElapsedMs);
        return;
    }
    // A generator that is neither open nor marked inactive does nothing.
    if (!Generator.bActive && !Object.bInactive)
    {
        return;
    }
    // The map is rebuilt on each call because births may have been appended since the last one.
    if (IsBoxOccupied(Level, MapByPlacedIndex(Level, Objects), Players, Object))
    {
        return;
    }
    if (!Generator.bActive)
    {
        // Opening is a step of its own; the birth comes only after BirthDuration.
        Generator.Countdown = Generator.BirthDuration;
        Generator.bActive = 1;
        Object.bInactive = 0;
        return;
    }
    // A failed product leaves the generator open and due, so the birth is retried on the next
    // step.
    std::optional<std::pair<uint64_t, FObject>> Product = MakeProduct(World, Level, Object);
    if (!Product)
    {
        return;
    }
    ++Generator.Births;
    Generator.Countdown = Generator.BirthDelay;
    Generator.bActive = 0;
    Object.bInactive = 1;
    World.NewPlacedObjects.push_back(Product->first);
    // Invalidates Object and Generator.
    Objects.push_back(std::move(Product->second));
}
} // namespace

void MarkBlockedGenerators(const FLevel& Level, std::span<FObject> Objects, std::span<const FPlayerView> Players)
{
    // One map serves every generator, because nothing is appended here.
    const FObjectMap Map = MapByPlacedIndex(Level, Objects);
    for (FObject& Object : Objects)
    {
        if (!Object.Generator)
        {
            continue;
        }
        const bool bOccupied = IsBoxOccupied(Level, Map, Players, Object);
        Object.bInactive = bOccupied ? 1 : 0;
        Object.Generator->bActive = bOccupied ? 0 : 1;
    }
}

void UpdateGenerators(FWorld& World, FLevel& Level, std::vector<FObject>& Objects, std::span<const FPlayerView> Players,
                      int32_t ElapsedMs)
{
    // On a co-op client, generators give no births.
    if (bCoopClient)
    {
        return;
    }
    // By index: births are appended while the list is walked.
    for (size_t Index = 0; Index < Objects.size(); ++Index)
    {
        if (Objects[Index].Generator && CanStillGiveBirth(Level, Objects[Index]))
        {
            StepGenerator(World, Level, Objects, Players, Index, ElapsedMs);
        }
    }
}
