/*
 * Runs one world sub-step for a single player craft. The player's motion, properties and state are
 * wrapped in a one-entry FPlayerView list that every world step shares. Pushes from moving objects
 * and pushes from hits are added to the craft's inertia at different points, and world time
 * advances partway through. Placed objects born in the world pass are turned into items before
 * pickups are collected.
 */
#include "Game/Step/WorldStep.h"

#include "Game/Ai/EnemyAi.h"
#include "Game/Ai/TurretAi.h"
#include "Game/Build/Difficulty.h"
#include "Game/Build/Generator.h"
#include "Game/Mechanisms/Bounce.h"
#include "Game/Motion/ObjectMotion.h"
#include "Game/Pickups/Surprise.h"
#include "Game/Step/WorldPass.h"
#include "Services/PlayerView.h"
#include "Services/ProcessGlobals.h"

void FWorldStep::SubStep(int32_t ElapsedMs)
{
    const uint32_t Elapsed = static_cast<uint32_t>(ElapsedMs);
    Player.Weapons.bTargeted = false;
    UpdateSurprises(World, Level, Objects, PlayerMotion, PlayerPlacedIndex, PlayerProps, Player, Messages, ElapsedMs);
    RegenerateCodes(Player, Level, Messages, ElapsedMs);
    // The global holds the world time as it was before this sub-step adds ElapsedMs further down.
    gWorldTimeMs = static_cast<uint32_t>(World.Time);

    FPlayerView View{&PlayerMotion, PlayerProps.Radius, &Player, PlayerPlacedIndex, "player", nullptr, nullptr};
    const std::vector<FPlayerView> Views = {View};
    const std::vector<FVector2> Pushes = MoveObjects(Objects, Elapsed, Collision, Level, Views);
    // Only the push on the first and only view is applied. A zero push leaves the inertia and its
    // active flag untouched.
    if (!Pushes.empty() && Pushes[0] != FVector2{})
    {
        PlayerMotion.Inertia = {static_cast<float>(static_cast<double>(PlayerMotion.Inertia.X) + Pushes[0].X),
                                static_cast<float>(static_cast<double>(PlayerMotion.Inertia.Y) + Pushes[0].Y)};
        PlayerMotion.bInertiaActive = 1;
    }
    RegenerateShields(Objects, Level, Player);
    UpdateMobileEnemies(&World, Objects, ElapsedMs, Collision, Level, Views);
    // BoardedLift is only overwritten when a lift is returned, so a lift boarded in an earlier
    // sub-step stays recorded.
    if (const FLiftGate* Lift = UpdateLiftsAndGates(LiftsAndGates, Level, Objects, Views, ElapsedMs, Messages))
    {
        BoardedLift = Lift;
    }

    // Time advances after lifts and before generators, turrets and the world pass, so those three
    // see the new World.Time.
    World.Time += ElapsedMs;
    UpdateGenerators(World, Level, Objects, Views, ElapsedMs);
    UpdateTurrets(World, ElapsedMs, Collision, Level, Objects, Views);
    UpdateAmmoFxAndDeaths(World, Elapsed, Collision, Level, Objects, Views, Messages);
    // Hits push the craft once the world pass is done.
    PlayerMotion.Inertia = {static_cast<float>(static_cast<double>(PlayerMotion.Inertia.X) + Player.Push.X),
                            static_cast<float>(static_cast<double>(PlayerMotion.Inertia.Y) + Player.Push.Y)};
    Player.Push = {};

    // Placed indices recorded by the world pass's drops become items here, before pickups are
    // collected, so a drop can be collected in the same sub-step. The list is cleared afterwards
    // so each index is parsed once.
    for (const uint64_t Born : World.NewPlacedObjects)
    {
        if (std::optional<FItem> Item = ParseItem(Level, Born))
        {
            Items.push_back(std::move(*Item));
        }
    }
    World.NewPlacedObjects.clear();

    Pickups += CollectPickups(PlayerMotion, PlayerProps, Player, Items, Level, Messages, &World, PlayerPlacedIndex, 1,
                              nullptr);
    // Bounce is updated over a rectangle covering every cell of the level.
    const FTileRect Everything{0, 0, static_cast<int32_t>(Level.CellColumns()), static_cast<int32_t>(Level.CellRows())};
    UpdateBounce(World, Level, Objects, ElapsedMs, Everything);
}
