/*
 * Runs the world pass. One FPassContext and one FAmmoPassContext are built from the same elapsed
 * time and speed factor, and the stepping callbacks share them. Each owned list is stepped through
 * StepAndRemove, so entries that report true are dropped once the whole list has been walked.
 * Mines are timed in place rather than removed. Deaths are decided last over the object list and
 * collect drop requests; these, with the mine drops queued on the world, become new placed
 * objects. Each new placed index goes to WorldState.NewPlacedObjects for the sub-step to turn into
 * items, and a co-op client places none.
 */
#include "Game/Step/WorldPass.h"

#include "Core/Random.h"
#include "Game/Combat/AmmoFlight.h"
#include "Game/Combat/Deaths.h"
#include "Game/Fx/Fx.h"
#include "Game/Level/Level.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Services/PlayerView.h"
#include "Services/ProcessGlobals.h"

#include <algorithm>
#include <iterator>

namespace
{
// A mine's random on and off periods come from a fresh generator, so mines
// of one class always draw the same durations.
int32_t DrawMinePeriod(int32_t Min, int32_t Max)
{
    FRandom Fresh;
    // Draw is given the count of values in Min..Max inclusive, formed in 64 bits so that Max - Min
    // + 1 cannot overflow 32 bits first; for example Min 500 and Max 1500 give 1001.
    const int64_t Range = int64_t{Max} - Min + 1;
    return static_cast<int32_t>(int64_t{Min} + Fresh.Draw(static_cast<int32_t>(Range)));
}

void CreditMineTouches(FMinePart& Mine, std::span<const FPlayerView> Players)
{
    // Touches are credited only when the mine has a dropper and that dropper is still among the
    // given players. Either way both counters are zeroed below, so each touch is counted at most
    // once and touches on an ownerless mine are discarded.
    if (Mine.DroppedBy)
    {
        if (const FPlayerView* Player = FindPlayerByPlacedIndex(Players, *Mine.DroppedBy))
        {
            Player->State->Hits += static_cast<int32_t>(Mine.EnemyTouches);
            Player->State->Misses += static_cast<int32_t>(Mine.OtherTouches);
        }
    }
    Mine.EnemyTouches = 0;
    Mine.OtherTouches = 0;
}

// Two countdowns alternate. A positive OffTimeout counts down to showing the mine, a negative one
// holds it hidden with no countdown, and zero means no off period is running; a positive OnTimeout
// counts down to hiding it. Both off cases return early, so the DamageAfter fuse only runs while
// the mine shows or has no timing at all.
void StepMine(FObject& Object, uint32_t ElapsedMs)
{
    FMinePart& Mine = *Object.Mine;
    const int32_t Elapsed = static_cast<int32_t>(ElapsedMs);
    if (Mine.OffTimeout != 0)
    {
        if (Mine.OffTimeout < 0)
        {
            return;
        }
        Mine.OffTimeout -= Elapsed;
        if (Mine.OffTimeout > 0)
        {
            return;
        }
        // The off period is over: the mine shows and is active again. It falls through, so a
        // freshly drawn on period is already shortened by this step's time; with OffTimeout 10,
        // ElapsedMs 14 and a drawn on period of 100, it ends the step at 86.
        Mine.OnTimeout = 0;
        Mine.OffTimeout = 0;
        Object.bInvisible = 0;
        Object.bInactive = 0;
        if (Mine.RandomOnMax != 0)
        {
            Mine.OnTimeout = DrawMinePeriod(Mine.RandomOnMin, Mine.RandomOnMax);
        }
    }
    if (Mine.OnTimeout > 0)
    {
        Mine.OnTimeout -= Elapsed;
        // Only a period driven below zero ends here. When no random off period is set, OffTimeout
        // -1 keeps the mine hidden from then on.
        if (Mine.OnTimeout < 0)
        {
            Mine.OnTimeout = 0;
            Mine.OffTimeout = -1;
            Object.bInvisible = 1;
            // bKeepBoxWhenInvisible leaves bInactive clear, so only the mine's visibility changes.
            Object.bInactive = Mine.bKeepBoxWhenInvisible ? 0 : 1;
            if (Mine.RandomOffMax != 0)
            {
                Mine.OffTimeout = DrawMinePeriod(Mine.RandomOffMin, Mine.RandomOffMax);
            }
            // Only the end of the visible period stops here: a blinking mine
            // with a fuse keeps counting it down while it shows.
            return;
        }
    }
    // DamageAfter is a fuse in milliseconds. With 20 left and a 14-ms step it drops to 6; on the
    // next step 6 is not above 14, so the mine is marked hit with no energy, the same marking the
    // final blast applies.
    if (Mine.DamageAfter != 0)
    {
        if (static_cast<uint32_t>(Mine.DamageAfter) > ElapsedMs)
        {
            Mine.DamageAfter -= Elapsed;
        }
        else
        {
            Object.bHit = 1;
            Object.Energy = 0.0f;
        }
    }
}

void StepMines(FLevel& Level, std::vector<FObject>& Objects, std::span<const FPlayerView> Players, uint32_t ElapsedMs)
{
    for (FObject& Object : Objects)
    {
        // Objects whose placed entry is removed are skipped entirely, crediting included.
        if (!Object.Mine || IsPlacedRemoved(Level, Object.PlacedIndex))
        {
            continue;
        }
        CreditMineTouches(*Object.Mine, Players);
        // A triggered mine still has its touches credited, but its timers and fuse stop.
        if (!Object.Mine->bTriggered)
        {
            StepMine(Object, ElapsedMs);
        }
    }
}

void StartFinalBlast(FWorld& WorldState, const FLevel& Level, std::vector<FObject>& Objects,
                     std::span<const FPlayerView> Players)
{
    // The blast starts when any final object has been hit and has no energy left. The caller only
    // calls this while bFinalBlast is clear, so it starts at most once.
    const bool bTriggered = std::ranges::any_of(
        Objects, [](const FObject& Object) { return Object.bFinalObject && Object.bHit && Object.Energy <= 0.0f; });
    if (!bTriggered)
    {
        return;
    }
    WorldState.bFinalBlast = true;
    // Every destructible object still placed is marked hit with no energy, so the death pass that
    // follows in this same world pass handles them all.
    for (FObject& Object : Objects)
    {
        if (!Object.bIndestructible && !IsPlacedRemoved(Level, Object.PlacedIndex))
        {
            Object.Energy = 0.0f;
            Object.bHit = 1;
        }
    }
    // Advances the world generator twice, which shifts every later draw from it along its
    // sequence.
    WorldState.Random.Next();
    WorldState.Random.Next();
    for (const FPlayerView& Player : Players)
    {
        Player.State->ShakeOffset = {0, 0};
    }
}

// Counted after projectiles and the final blast have run and before any object is removed, so
// objects about to die this step are still included.
uint32_t CountLiveEnemies(const FLevel& Level, const std::vector<FObject>& Objects)
{
    uint32_t Count = 0;
    for (const FObject& Object : Objects)
    {
        if (Object.IsEnemy() && !IsPlacedRemoved(Level, Object.PlacedIndex))
        {
            ++Count;
        }
    }
    return Count;
}

void PlaceDrops(FWorld& WorldState, FLevel& Level, const std::vector<FDropRequest>& Drops)
{
    for (const FDropRequest& Drop : Drops)
    {
        // A request whose spawn yields no index is dropped silently. Each success is recorded so
        // the sub-step can turn it into an item.
        if (const auto Index = SpawnPlacedObject(Level, Drop.Name, Drop.X, Drop.Y))
        {
            WorldState.NewPlacedObjects.push_back(*Index);
        }
    }
}

void PlaceMineDrops(FWorld& WorldState, FLevel& Level, std::vector<FObject>& Objects,
                    const std::vector<FMineDrop>& MineDrops)
{
    for (const FMineDrop& Drop : MineDrops)
    {
        // Mine drops naming an ammo class outside the world's list are skipped.
        if (Drop.AmmoClassIndex >= WorldState.AmmoClasses.size())
        {
            continue;
        }
        const FAmmoClass& Class = WorldState.AmmoClasses[Drop.AmmoClassIndex];
        const auto Index = SpawnPlacedObject(Level, Class.Name, Drop.X, Drop.Y);
        if (!Index)
        {
            continue;
        }
        // The direction is written to the placed entry before BuildObject, which is given only the
        // level and the index.
        Level.PlacedObjects[*Index].Dir = Drop.Direction;
        auto Object = BuildObject(Level, *Index);
        // Only a built object with a mine part joins the object list, and it is first stepped in
        // the next pass; the placed index is recorded in NewPlacedObjects either way.
        if (Object && Object->Mine)
        {
            Object->Mine->DroppedBy = Drop.Owner;
            // With ActiveAfter set, the mine starts inactive in an off period of that length, so
            // StepMine activates it once ActiveAfter milliseconds have passed; it is not made
            // invisible meanwhile.
            if (Class.ActiveAfter != 0)
            {
                Object->bInactive = 1;
                Object->Mine->OnTimeout = 0;
                Object->Mine->OffTimeout = Class.ActiveAfter;
            }
            Objects.push_back(std::move(*Object));
        }
        WorldState.NewPlacedObjects.push_back(*Index);
    }
}
} // namespace

void UpdateAmmoFxAndDeaths(FWorld& WorldState, uint32_t ElapsedMs, const FTerrainCollision& Terrain, FLevel& Level,
                           std::vector<FObject>& Objects, std::span<const FPlayerView> Players, FMessageList& Messages)
{
    // Speed factor relative to a 14-ms step: 14 ms gives 1.0, and 7 ms gives 2.0.
    const float Factor = static_cast<float>(14.0 / ElapsedMs);
    std::vector<FThing> NewThings;
    FPassContext Pass{WorldState, static_cast<int32_t>(ElapsedMs), Players, Objects, Level, Factor, NewThings};
    // Attached FX are stepped only when there is at least one player.
    if (!Players.empty())
    {
        StepAndRemove(WorldState.AttachedFx, [&](FAttachedFx& Attached) { return UpdateAttachedFx(Attached, Pass); });
    }
    StepAndRemove(WorldState.Things, [&](FThing& Thing) { return StepThing(Thing, Pass); });
    // Things created while stepping are collected in NewThings and appended only after the walk.
    // The list StepAndRemove walks therefore keeps its size, and the new things are first stepped
    // in the next pass.
    std::ranges::move(NewThings, std::back_inserter(WorldState.Things));
    StepMines(Level, Objects, Players, ElapsedMs);

    FAmmoPassContext AmmoPass{static_cast<int32_t>(ElapsedMs), WorldState, Level, Players, Objects, Terrain, Factor};
    StepAndRemove(WorldState.Ammo, [&](FAmmo& Ammo) { return MoveAmmo(AmmoPass, Ammo); });
    StepAndRemove(WorldState.Fx, [&](FFx& Fx) { return UpdateFxLifetime(Fx, Pass); });
    if (!WorldState.bFinalBlast)
    {
        StartFinalBlast(WorldState, Level, Objects, Players);
    }

    uint32_t LiveEnemies = CountLiveEnemies(Level, Objects);
    std::vector<FDropRequest> Drops;
    // The deaths context takes the first player, or none when the player list is empty.
    FDeathsContext Deaths{
        Level, WorldState, Drops, Objects, LiveEnemies, Players.empty() ? nullptr : &Players.front(), Messages};
    StepAndRemove(Objects, [&](FObject& Object) { return OnObjectDestroyed(Deaths, Object); });

    // The queued mine drops are taken out and the world's list is emptied. A moved-from vector is
    // only guaranteed to be valid, so the clear makes sure drops queued later start a fresh list.
    const std::vector<FMineDrop> MineDrops = std::move(WorldState.MineDrops);
    WorldState.MineDrops.clear();
    // A co-op client places nothing: its drop requests and the mine drops just taken are
    // discarded.
    if (!bCoopClient)
    {
        PlaceDrops(WorldState, Level, Drops);
        PlaceMineDrops(WorldState, Level, Objects, MineDrops);
    }
}

void UpdateAmmoFxDeathsFrame(FWorld& WorldState, const FTerrainCollision& Terrain, FLevel& Level,
                             std::vector<FObject>& Objects, const FPlayerView& Player, FMessageList& Messages)
{
    // Passes 14 ms, so the speed factor inside is exactly 1.
    UpdateAmmoFxAndDeaths(WorldState, 14, Terrain, Level, Objects, std::span<const FPlayerView>(&Player, 1), Messages);
}
