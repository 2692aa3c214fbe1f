/*
 * Runs one tick of each mobile enemy in play, in object order. For each enemy it clears the
 * command and lets the seeker part, or else the patrol or random part, plan it. It then shapes the
 * command, turns an idle seeker, fires if asked, moves the object and applies any contact damage
 * to the picked player. One body grid, built from all objects, is shared by the motion steps and
 * refreshed after each enemy, so later enemies see earlier ones where they now stand.
 */
#include "Game/Ai/EnemyAi.h"

#include "Core/Directions.h"
#include "Game/Ai/EnemyFiring.h"
#include "Game/Ai/EnemyParts.h"
#include "Game/Ai/EnemyRoutes.h"
#include "Game/Ai/EnemySteering.h"
#include "Game/Ai/EnemyTimers.h"
#include "Game/Combat/Weapons.h"
#include "Game/Level/Level.h"
#include "Game/Motion/BodyGrid.h"
#include "Game/Physics/Motion.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Services/PlayerView.h"
#include "Services/ProcessGlobals.h"

#include <optional>

namespace
{
// An index outside the placed objects counts as not in play, and the object is skipped.
bool IsInPlay(const FLevel& Level, uint64_t PlacedIndex)
{
    if (PlacedIndex >= Level.PlacedObjects.size())
    {
        return false;
    }
    const FPlacedObject& Placed = Level.PlacedObjects[PlacedIndex];
    return !Placed.bRemoved && !Placed.bOnlyBase;
}

void StepParts(FEnemyTick& Tick)
{
    FMobilePart& Mobile = *Tick.Object.Mobile;
    // When the seeker step reports true, the tick's part work ends there; otherwise patrol or
    // random parts may still run.
    if (Mobile.Seeker && StepSeekerPart(Tick))
    {
        return;
    }
    // Patrollers and random movers rest while the seeker follows a route.
    const bool bSeekerFollows = (Mobile.AiFlags & 3u) == 1u;
    if (Mobile.Patrol && !bSeekerFollows)
    {
        StepPatrolPart(Tick);
    }
    else if (Mobile.Random && Tick.WorldState != nullptr && !bSeekerFollows)
    {
        StepRandomPart(Tick, *Tick.WorldState);
    }
}

// A seeker near its target keeps its heading.
bool KeepsAim(const FMobilePart& Mobile)
{
    return Mobile.Seeker && (Mobile.Seeker->Follower.ArriveState & 4) != 0;
}

// A seeker that can turn on the spot looks about now and then while it
// stands still.
void TurnIdly(FWorld& WorldState, FObject& Object, int32_t ElapsedMs)
{
    FMobilePart& Mobile = *Object.Mobile;
    FMotionState& Motion = Object.Motion;
    const uint32_t Targeting = TargetBits(Mobile.Behaviour);
    const int32_t TurnTimeout = Object.Props.TurnTimeout;
    // Only a single-piece mover with targeting mode 1 or 2 turns idly, and only with no thrust, an
    // unchanged heading, an unmoved position and a positive turn time-out.
    if (!Mobile.bCanTurnOnPlace || Mobile.bTwoPieces || (Targeting != 1 && Targeting != 2) ||
        Mobile.Command.Thrust != 0 || Mobile.bHeadingChanged || !(Motion.Position == Motion.PrevPosition) ||
        TurnTimeout <= 0)
    {
        return;
    }
    const int32_t PerDirection = Mobile.HeadingsPerDirection > 0 ? Mobile.HeadingsPerDirection : 1;
    // Headings run on a ring of 24 directions times HeadingsPerDirection. For example, 2 per
    // direction gives a ring of 48, and heading 5 maps to direction (5-1)/2 = 2.
    const int32_t Ring = 24 * PerDirection;
    // Roughly once in 150 ticks with a settled heading, a new target is drawn. The second draw
    // happens even when the seeker keeps its aim, so the random stream advances the same either
    // way.
    if (Motion.TargetHeading == Motion.Heading && WorldState.ShakeRandom.Draw(150) == 74)
    {
        const int32_t Direction = WorldState.ShakeRandom.Draw(24);
        if (!KeepsAim(Mobile))
        {
            Motion.TargetHeading = Direction + 1;
        }
    }
    // A countdown left negative by the last tick takes one step at once, before this tick's time
    // is subtracted.
    if (Motion.TurnCountdown < 0)
    {
        Motion.Heading = StepTowardOnRing(Motion.Heading, Motion.TargetHeading, Ring);
    }
    Motion.TurnCountdown = WrappingSub(Motion.TurnCountdown, ElapsedMs);
    // Catches up one step per time-out that has passed. Example: time-out 100, countdown 30, 250
    // ms elapsed gives -220. The loop then goes -120 (step), -20 (step), 80 (step) and stops.
    while (Motion.TurnCountdown <= 0)
    {
        Motion.TurnCountdown = WrappingAdd(Motion.TurnCountdown, TurnTimeout);
        if (Motion.Heading != Motion.TargetHeading)
        {
            Motion.Heading = StepTowardOnRing(Motion.Heading, Motion.TargetHeading, Ring);
        }
        // Reaching the heading ends the catching up: no time-out is added
        // for a step that is not taken.
        if (Motion.TurnCountdown >= 0 || Motion.Heading == Motion.TargetHeading)
        {
            break;
        }
    }
    Motion.Direction = (Motion.Heading - 1) / PerDirection;
}

void ShapeCommand(FObject& Object)
{
    FMobilePart& Mobile = *Object.Mobile;
    FControlCommand& Command = Mobile.Command;
    // Spiders lose thrust while seeking or tracking. Random movers and patrollers keep their push,
    // scaled by DriftDamping; every other activity loses it.
    const bool bHunting = Mobile.Activity == ActivitySeeker || Mobile.Activity == ActivityTracker;
    if (Mobile.bSpider && bHunting)
    {
        Command.Thrust = 0;
    }
    if (Mobile.Activity == ActivityRandom || Mobile.Activity == ActivityPatrol)
    {
        Command.Push = {Command.Push.X * Mobile.DriftDamping, Command.Push.Y * Mobile.DriftDamping};
    }
    else
    {
        Command.Push = {};
    }
}

void FireIfAsked(FWorld* WorldState, FObject& Object)
{
    FMobilePart& Mobile = *Object.Mobile;
    // A shot needs a world, the fire flag set this tick, a seeker part and a weapon class.
    // bFireStarted is set only when FireWeapon reports FireFired.
    if (WorldState == nullptr || !Mobile.bFireNow || !Mobile.Seeker || !Mobile.Seeker->WeaponClass)
    {
        return;
    }
    FSeekerPart& Seeker = *Mobile.Seeker;
    const FFireOrigin Origin = EnemyFireOrigin(Object, Object.Motion.Inertia, AimDirection(Object));
    if (FireWeapon(*WorldState, Seeker.Weapon, Origin, &Seeker.Ammo) == FireFired)
    {
        Seeker.bFireStarted = 1;
    }
}

// Shield first while it lasts; a shield that would fall below 0 takes its
// minimum and the rest comes off the energy.
void HurtPlayer(FPlayerState& Player, float Damage)
{
    if (Player.Shield <= 0.0f)
    {
        Player.Energy = static_cast<float>(static_cast<double>(Player.Energy) - Damage);
        return;
    }
    // Example: shield 10 and damage 25 give Left -15, so the shield drops to ShieldMin and energy
    // loses 15.
    const float Left = static_cast<float>(static_cast<double>(Player.Shield) - Damage);
    if (Left >= 0.0f)
    {
        Player.Shield = Left;
        return;
    }
    Player.Shield = Player.ShieldMin;
    Player.Energy = static_cast<float>(static_cast<double>(Player.Energy) + Left);
}

void MoveAndTouch(FEnemyTick& Tick, FBodyGrid& Bodies)
{
    FObject& Object = Tick.Object;
    // Only a picked player gets a contact. StepMotion receives it and fills in Damage, which is
    // read afterwards.
    const std::optional<size_t> Picked = PickPlayerNear(Object.Motion.WorldPosition, Tick.Players);
    FPlayerContact Contact;
    if (Picked)
    {
        const FPlayerView& View = Tick.Players[*Picked];
        Contact.X = View.Motion->WorldPosition.X;
        Contact.Y = View.Motion->WorldPosition.Y;
        Contact.Radius = View.Radius;
        Contact.bTouchAndDestroy = View.Motion->bTouchAndDestroy;
    }
    StepMotion(Object.Motion, Object.Props, Object.Mobile->Command, static_cast<uint32_t>(Tick.ElapsedMs),
               Tick.Collision, Tick.Level, Bodies, &Object, Picked ? &Contact : nullptr);
    if (!Picked || Contact.Damage == 0.0f)
    {
        return;
    }
    const FPlayerView& View = Tick.Players[*Picked];
    // No damage is applied to a view without state, to an invisible or invulnerable player, or on
    // a co-op client.
    if (View.State != nullptr && !View.Motion->bInvisible && !View.State->Surprise.bInvulnerable && !bCoopClient)
    {
        HurtPlayer(*View.State, Contact.Damage);
    }
}

void StepMobileEnemy(FEnemyTick& Tick, FBodyGrid& Bodies)
{
    FObject& Object = Tick.Object;
    FMobilePart& Mobile = *Object.Mobile;
    // The command and per-tick flags are zeroed first, so each tick's parts plan from nothing.
    Mobile.Command = FControlCommand{};
    Mobile.bHeadingChanged = 0;
    Mobile.bFireNow = 0;
    StepParts(Tick);
    ShapeCommand(Object);
    if (Tick.WorldState != nullptr)
    {
        TurnIdly(*Tick.WorldState, Object, Tick.ElapsedMs);
    }
    // Active inertia cancels the thrust after the parts and idle turning have run, but before
    // firing and motion.
    if (Object.Motion.bInertiaActive)
    {
        Mobile.Command.Thrust = 0;
    }
    FireIfAsked(Tick.WorldState, Object);
    MoveAndTouch(Tick, Bodies);
}
} // namespace

void UpdateMobileEnemies(FWorld* WorldState, std::span<FObject> Objects, int32_t ElapsedMs,
                         const FTerrainCollision& Collision, const FLevel& Level, std::span<const FPlayerView> Players)
{
    FEnemyObstacles Obstacles;
    FBodyGrid Bodies(Objects, Level);
    for (FObject& Object : Objects)
    {
        if (!Object.Mobile || !IsInPlay(Level, Object.PlacedIndex))
        {
            continue;
        }
        FEnemyTick Tick{WorldState, Object, ElapsedMs, Collision, Level, Players, Obstacles};
        StepMobileEnemy(Tick, Bodies);
        // Its parts may have moved it as well as its motion step.
        Bodies.Update(Object);
    }
}

bool HasSeekerPart(const FMobilePart& Mobile)
{
    return Mobile.Seeker.has_value();
}
