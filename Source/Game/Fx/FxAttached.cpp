/*
 * Steps FX attached to a player or an object on each pass. UpdateAttachedFx finds the owner by
 * placed index, advances the on/off timers and tests the class's check event. It then animates the
 * FX, creates any due things into the world's things list and, for circular classes, orbits the
 * owner. On/off phases and the invulnerability check share the object's bDamageBlocked flag:
 * StepOnOffPhases writes it and CheckEventHolds reads it in the same call. A true result means
 * removal, which happens when the owner is gone, the class index is out of range, or the check
 * fails while On-timeout is zero.
 */
#include "Game/Fx/Fx.h"

#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"

#include <cmath>

namespace
{
// Who an attached FX follows: a player or an object still in play.
struct FFxOwner
{
    // Set when the owner is a player; FindFxOwner sets at most one of the two pointers, and both
    // null means there is no owner.
    const FPlayerView* Player = nullptr;
    FObject* Object = nullptr;
};

// Players are looked up first, so a placed index that matches both a player and an object resolves
// to the player. An object whose placed entry has been removed counts as no owner.
FFxOwner FindFxOwner(const FPassContext& Context, uint64_t PlacedIndex)
{
    if (const FPlayerView* Player = FindPlayerByPlacedIndex(Context.Players, PlacedIndex))
    {
        return {Player, nullptr};
    }
    FObject* Object = FindObjectByPlacedIndex(Context.Objects, PlacedIndex);
    if (Object != nullptr && !IsPlacedRemoved(Context.Level, PlacedIndex))
    {
        return {nullptr, Object};
    }
    return {};
}

// Only objects carry a writable damage block, so for players, or for classes with another check
// event, the call does nothing.
void SetDamageBlocked(const FFxOwner& Owner, const FFxClass& Class, bool bBlocked)
{
    if (Owner.Object != nullptr && Class.CheckEvent == CheckEventInvulnerability)
    {
        Owner.Object->bDamageBlocked = bBlocked ? 1 : 0;
    }
}

// Alternates the two countdowns. While OnLeft is positive, damage is blocked; when OnLeft drops
// below 1, the Off phase starts from OffTimeout; when OffLeft ends, OnLeft restarts from OnTimeout
// and the FX is shown again. Example with OnTimeout 100, OffTimeout 50 and 14 ms steps: OnLeft
// goes 100, 86 and so on down to 2, then -12 starts Off at 50. With both timers at zero, nothing
// happens.
void StepOnOffPhases(FAttachedFx& Attached, const FFxClass& Class, const FFxOwner& Owner, int32_t ElapsedMs)
{
    if (Attached.OnLeft > 0)
    {
        SetDamageBlocked(Owner, Class, true);
        Attached.OnLeft -= ElapsedMs;
        if (Attached.OnLeft < 1)
        {
            Attached.OffLeft = Class.OffTimeout;
            SetDamageBlocked(Owner, Class, false);
        }
    }
    else if (Attached.OffLeft > 0)
    {
        SetDamageBlocked(Owner, Class, false);
        Attached.OffLeft -= ElapsedMs;
        if (Attached.OffLeft < 1)
        {
            Attached.OnLeft = Class.OnTimeout;
            Attached.bHidden = false;
            SetDamageBlocked(Owner, Class, true);
        }
    }
}

// For invulnerability, an object is judged by its damage-block flag and a player by its surprise
// state. Owner must hold a non-null pointer, which UpdateAttachedFx ensures. Unknown events never
// hold.
bool CheckEventHolds(const FFxOwner& Owner, uint8_t CheckEvent)
{
    switch (CheckEvent)
    {
    case CheckEventInvulnerability:
        return Owner.Object != nullptr ? Owner.Object->bDamageBlocked != 0
                                       : Owner.Player->State->Surprise.bInvulnerable != 0;
    case CheckEventTouchAndDestroy:
        return Owner.Player != nullptr && Owner.Player->Motion->bTouchAndDestroy != 0;
    case CheckEventBanana:
        return Owner.Player != nullptr && Owner.Player->State->Surprise.CurrentType == 9;
    case CheckEventAlways:
        return true;
    default:
        return false;
    }
}

// Places the FX on a circle of radius Ray around the owner, at AngularSpeed times world time plus
// the copy's own Angle, so copies spread by SpawnAttachedFx keep their spacing.
void Orbit(FAttachedFx& Attached, const FFxClass& Class, const FFxOwner& Owner, const FPassContext& Context)
{
    FVector2 Centre;
    float OwnerAltitude = 0.0f;
    if (Owner.Object != nullptr)
    {
        Centre = Owner.Object->Motion.Position;
        OwnerAltitude = Owner.Object->Altitude;
    }
    else
    {
        Centre = Owner.Player->Motion->Position;
        const uint64_t Placed = Owner.Player->PlacedIndex;
        OwnerAltitude =
            Placed < Context.Level.PlacedObjects.size() ? Context.Level.PlacedObjects[Placed].Altitude : 0.0f;
    }
    const double Time = Context.World.Time;
    const double Theta = static_cast<double>(Class.AngularSpeed) * Time + Attached.Angle;
    const double C = std::cos(Theta) * Class.Ray;
    const double S = static_cast<float>(std::sin(Theta) * Class.Ray);
    // Altitude bobs by a sine wave around the owner's truncated altitude; with zero amplitude, the
    // FX keeps the altitude it was given at spawn.
    if (Class.VerticalAmplitude != 0.0f)
    {
        const double Wave = std::sin(static_cast<double>(Class.VerticalPulsation) * Time + Class.VerticalPhase);
        Attached.Fx.Altitude = static_cast<float>(
            TruncateToInt64(Wave * Class.VerticalAmplitude + static_cast<double>(TruncateToInt64(OwnerAltitude))));
    }
    // The cosine and sine parts are mixed with a horizontal factor twice the vertical one, so the
    // circle is drawn flattened.
    const float X =
        static_cast<float>(static_cast<double>(static_cast<float>((S - C) * 0.8944271802902222)) + Centre.X);
    const float Y = static_cast<float>((S + C) * 0.4472135901451111 + Centre.Y);
    // A position outside the level is dropped, leaving the FX where it was on the last step.
    if (X >= 0.0f && X < static_cast<float>(Context.Level.Width) && Y >= 0.0f &&
        Y < static_cast<float>(Context.Level.Height))
    {
        Attached.Fx.X = X;
        Attached.Fx.Y = Y;
    }
}
} // namespace

bool UpdateAttachedFx(FAttachedFx& Attached, FPassContext& Context)
{
    const FFxOwner Owner = FindFxOwner(Context, Attached.Owner);
    if (Owner.Player == nullptr && Owner.Object == nullptr)
    {
        return true;
    }
    FWorld& World = Context.World;
    if (Attached.Fx.ClassIndex >= World.FxClasses.size())
    {
        return true;
    }
    const FFxClass& Class = World.FxClasses[Attached.Fx.ClassIndex];
    StepOnOffPhases(Attached, Class, Owner, Context.ElapsedMs);
    // When the check fails, a class with no On-timeout removes the FX; otherwise the FX is only
    // hidden, and animation, creation and orbit are skipped for this step.
    if (!CheckEventHolds(Owner, Class.CheckEvent))
    {
        if (Class.OnTimeout == 0)
        {
            return true;
        }
        Attached.bHidden = true;
        return false;
    }
    // Attached FX always loop, whatever the class's Loop key says.
    UpdateFxAnimation(Attached.Fx, Class, Context.ElapsedMs, true);
    Attached.Age += Context.ElapsedMs;
    // Things created here are appended straight to World.Things, not to Context.NewThings.
    SpawnThing(World, Context.Level, Class.Creates, Attached.CreateTimers, Attached.Age, Attached.Fx.X, Attached.Fx.Y,
               Attached.Fx.Altitude, World.Things);
    if (Class.bCircular)
    {
        Orbit(Attached, Class, Owner, Context);
    }
    return false;
}
