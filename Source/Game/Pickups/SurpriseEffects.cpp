/*
 * Starts, runs and undoes surprise effects on a player's craft and state. UpdateSurprises is
 * called every step and walks the active list. Each entry first counts down its start delay, then
 * its duration, starting its effect through ApplySurpriseEffect on its first running step. Once
 * the duration is spent, the entry ends the effect, removes its icon note and leaves the list.
 * Only the type in CurrentType is in force; StartEffect saves the values it overwrites into the
 * surprise state, and EndEffect restores them only for that same type.
 */
#include "Game/Pickups/Surprise.h"

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/Messages/Messages.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Services/ProcessGlobals.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
void AddTint(FSurpriseState& Surprise, int32_t Amount)
{
    for (int32_t& Component : Surprise.Tint)
    {
        // Each component is clamped to -150..150. A trap adds 100, and destroy-around adds 200,
        // which lands at 150.
        Component = std::clamp(Component + Amount, -150, 150);
    }
}

// x first, then y.
void Shake(FWorld& World, FPlayerState& State, int32_t Range)
{
    // Each offset falls in -Range..Range: a draw of 0..2·Range, shifted down by Range.
    State.ShakeOffset[0] = World.Random.Draw(2 * Range + 1) - Range;
    State.ShakeOffset[1] = World.Random.Draw(2 * Range + 1) - Range;
}

float PlacedAltitude(const FLevel& Level, uint64_t PlacedIndex)
{
    // An out-of-range index gives altitude 0.
    return PlacedIndex < Level.PlacedObjects.size() ? Level.PlacedObjects[PlacedIndex].Altitude : 0.0f;
}

void DestroyAround(const FLevel& Level, std::span<FObject> Objects, const FMotionState& Motion)
{
    const std::array<uint32_t, 2> Centre = TileOf(Motion.Position.X, Motion.Position.Y);
    for (FObject& Object : Objects)
    {
        // Indestructible objects, objects with an invalid placed index and objects already removed
        // are left alone.
        if (Object.bIndestructible || Object.PlacedIndex >= Level.PlacedObjects.size() ||
            Level.PlacedObjects[Object.PlacedIndex].bRemoved)
        {
            continue;
        }
        // Objects within 6 tiles of the player's tile lose all energy and are flagged as hit.
        if (IsTileNear(TileOf(Object.Motion.Position.X, Object.Motion.Position.Y), Centre, 6))
        {
            Object.Energy = 0.0f;
            Object.bHit = 1;
        }
    }
}

void FillAllAmmo(FSurpriseState& Surprise, std::vector<FAmmoEntry>& Ammo)
{
    // The counts saved here are the ones RestoreAmmo writes back when the bonus ends.
    Surprise.SavedAmmoCounts.clear();
    for (FAmmoEntry& Entry : Ammo)
    {
        // Counts are saved truncated to whole numbers, so any fraction is lost on restore.
        Surprise.SavedAmmoCounts.push_back(TruncateToUInt32(Entry.Count));
        Entry.Count = Entry.Max;
    }
}

void RestoreAmmo(FSurpriseState& Surprise, std::vector<FAmmoEntry>& Ammo)
{
    // If the ammo list changed size meanwhile, only the entries both lists share are restored.
    const size_t Count = std::min(Ammo.size(), Surprise.SavedAmmoCounts.size());
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Ammo[Index].Count = static_cast<float>(Surprise.SavedAmmoCounts[Index]);
    }
    Surprise.SavedAmmoCounts.clear();
}

void PutBackAt(FMotionState& Motion, FVector2 Position)
{
    Motion.Position = Position;
    // Position, previous position and world position are set together so all three agree.
    Motion.PrevPosition = Position;
    Motion.WorldPosition = ScreenToWorld(Position);
}

// During its last second the drone glides in a straight line back to where
// it became invisible.
void GlideDroneBack(FMotionState& Motion, FSurpriseState& Surprise, int32_t ElapsedMs)
{
    // This only runs while the drone is invisible and time is left; the timer is set to 16000 when
    // the bonus starts.
    if (!Motion.bInvisible || Surprise.InvisibleTime <= 0)
    {
        return;
    }
    Surprise.InvisibleTime -= ElapsedMs;
    // The glide starts only in the last second.
    if (Surprise.InvisibleTime >= 1000)
    {
        return;
    }
    if (!Surprise.bReturning)
    {
        // The position where the glide starts is captured once, on its first step.
        Surprise.ReturnStart = Motion.Position;
        Surprise.bReturning = 1;
    }
    Motion.Inertia = FVector2{0.0f, 0.0f};
    // Share grows from 0 to 1 over the last second. With 250 ms left, the drone sits 75% of the
    // way from the glide start to the saved spot.
    const double Share = 1.0 - Surprise.InvisibleTime * 0.001;
    const auto Along = [Share](float From, float To)
    { return static_cast<float>(From + (static_cast<double>(To) - From) * Share); };
    PutBackAt(Motion, FVector2{Along(Surprise.ReturnStart.X, Surprise.SavedPosition.X),
                               Along(Surprise.ReturnStart.Y, Surprise.SavedPosition.Y)});
}

void StartEffect(FWorld& World, const FLevel& Level, std::span<FObject> Objects, FMotionState& Motion,
                 uint64_t PlacedIndex, FMotionProperties& Props, FPlayerState& State, uint32_t Type)
{
    FSurpriseState& Surprise = State.Surprise;
    // Attached FX spawn at the player's position and at the altitude of its placed object.
    const auto Attach = [&](std::vector<std::string> Names)
    {
        World.SpawnAttachedFx(PlacedIndex, Motion.Position.X, Motion.Position.Y, PlacedAltitude(Level, PlacedIndex),
                              Names);
    };
    switch (Type)
    {
    case SurpriseReverseCommands:
        Surprise.bReversedCommands = 1;
        break;
    case SurpriseTrap:
        World.SpawnFx("explosion", Motion.Position.X, Motion.Position.Y, 0.0f, 0.0f, 0.0f);
        // A trap cuts energy and shield to three quarters.
        State.Energy = static_cast<float>(State.Energy * 0.75);
        State.Shield = static_cast<float>(State.Shield * 0.75);
        Shake(World, State, 16);
        AddTint(Surprise, 100);
        break;
    case SurpriseWeaponJam:
        // The weapon current at the start stays jammed until the malus ends.
        Surprise.JammedWeapon = State.Weapons.Current.ClassIndex;
        break;
    case SurpriseExtasy:
        // Bit 1 of the world clock picks one of two voices.
        PlayWorldVoice((gWorldTimeMs & 2) ? 40 : 35, 3000, 2000, 0, gVoiceCapture);
        Surprise.SavedSpeedMax = Props.SpeedMax;
        // The speed limit is saved before it is changed; EndEffect restores it for both speed
        // surprises.
        Props.SpeedMax = static_cast<float>(Props.SpeedMax * 2.0);
        break;
    case SurpriseLowSpeed:
        Surprise.SavedSpeedMax = Props.SpeedMax;
        Props.SpeedMax = static_cast<float>(Props.SpeedMax * 0.25);
        break;
    case SurprisePinball:
        Surprise.SavedElasticity = Props.Elasticity;
        Props.Elasticity = 1.5f;
        break;
    case SurpriseBanana:
        Attach({"no-inertia-control-fx-1"});
        Surprise.SavedFrictionFactor = Props.FrictionFactor;
        // Friction near 1 on both axes, with grip at 1; only the friction is restored on end.
        Props.FrictionFactor = {0.999f, 0.999f};
        Props.Grip = 1.0f;
        break;
    case SurpriseBlockedMotor:
        Surprise.bBlockedMotor = 1;
        break;
    case SurpriseDestroyAround:
        DestroyAround(Level, Objects, Motion);
        Shake(World, State, 32);
        AddTint(Surprise, 200);
        break;
    case SurpriseTouchAndDestroy:
        Motion.bTouchAndDestroy = 1;
        Attach({"touch-and-destroy-fx-1", "touch-and-destroy-fx-2", "touch-and-destroy-fx-3"});
        break;
    case SurpriseAutoShieldUp:
        // EndEffect takes back this 10, but never below 0.
        State.ShieldUpStep = static_cast<float>(State.ShieldUpStep + 10.0);
        break;
    case SurpriseInvisible:
        Motion.bInvisible = 1;
        Surprise.SavedPosition = Motion.Position;
        // The 16000 ms matches the invisible duration in the surprise table and drives
        // GlideDroneBack.
        Surprise.InvisibleTime = 16000;
        Surprise.bReturning = 0;
        break;
    case SurpriseCircularFire:
        Surprise.bCircularFire = 1;
        break;
    case SurpriseTimeWarp:
        Surprise.TimeWarp = 3;
        Surprise.TimeWarpCount = 0;
        break;
    case SurpriseReloadWeapons:
        FillAllAmmo(Surprise, State.Ammo);
        break;
    case SurpriseInvulnerability:
        // The FX are attached only when the drone is not already invulnerable.
        if (!Surprise.bInvulnerable)
        {
            Surprise.bInvulnerable = 1;
            Attach({"invulnerability-fx-1", "invulnerability-fx-2", "invulnerability-fx-3", "invulnerability-fx-4",
                    "invulnerability-fx-5"});
        }
        break;
    case SurpriseTripleFire:
        Surprise.bTripleFire = 1;
        break;
    // Types without a case here, such as darken and nop, change nothing, yet still become the type
    // in force.
    default:
        break;
    }
}
} // namespace

void ApplySurpriseEffect(FWorld& World, const FLevel& Level, std::span<FObject> Objects, FMotionState& Motion,
                         uint64_t PlacedIndex, FMotionProperties& Props, FPlayerState& State, uint32_t Type)
{
    // Refused while another type is in force.
    if (State.Surprise.CurrentType != SurpriseNone)
    {
        return;
    }
    StartEffect(World, Level, Objects, Motion, PlacedIndex, Props, State, Type);
    State.Surprise.CurrentType = Type;
}

void EndEffect(uint32_t Type, FMotionState& Motion, FMotionProperties& Props, FPlayerState& State)
{
    FSurpriseState& Surprise = State.Surprise;
    // Ending any type other than the one in force does nothing, so saved values are never written
    // back twice.
    if (Type != Surprise.CurrentType)
    {
        return;
    }
    switch (Type)
    {
    case SurpriseReverseCommands:
        Surprise.bReversedCommands = 0;
        break;
    case SurpriseWeaponJam:
        Surprise.JammedWeapon.reset();
        break;
    case SurpriseExtasy:
    case SurpriseLowSpeed:
        Props.SpeedMax = Surprise.SavedSpeedMax;
        break;
    case SurprisePinball:
        Props.Elasticity = Surprise.SavedElasticity;
        break;
    // The grip stays where the malus put it.
    case SurpriseBanana:
        Props.FrictionFactor = Surprise.SavedFrictionFactor;
        break;
    case SurpriseBlockedMotor:
        Surprise.bBlockedMotor = 0;
        break;
    case SurpriseTouchAndDestroy:
        Motion.bTouchAndDestroy = 0;
        break;
    case SurpriseAutoShieldUp:
        // The step is kept from going below zero.
        State.ShieldUpStep = std::max(0.0f, State.ShieldUpStep - 10.0f);
        break;
    case SurpriseInvisible:
        // The drone returns to the spot where it vanished, ending any glide that was still under
        // way.
        PutBackAt(Motion, Surprise.SavedPosition);
        Motion.bInvisible = 0;
        break;
    case SurpriseCircularFire:
        Surprise.bCircularFire = 0;
        break;
    case SurpriseTimeWarp:
        Surprise.TimeWarp = 0;
        break;
    case SurpriseReloadWeapons:
        RestoreAmmo(Surprise, State.Ammo);
        break;
    case SurpriseInvulnerability:
        Surprise.bInvulnerable = 0;
        break;
    case SurpriseTripleFire:
        Surprise.bTripleFire = 0;
        break;
    default:
        break;
    }
    // No type is in force once any end has run.
    Surprise.CurrentType = SurpriseNone;
}

void UpdateSurprises(FWorld& World, FLevel& Level, std::span<FObject> Objects, FMotionState& Motion,
                     uint64_t PlacedIndex, FMotionProperties& Props, FPlayerState& State, FMessageList& Messages,
                     int32_t ElapsedMs)
{
    FSurpriseState& Surprise = State.Surprise;
    bool bAnyRunning = false;
    for (size_t Index = 0; Index < Surprise.Active.size();)
    {
        FActiveSurprise& Entry = Surprise.Active[Index];
        // While an entry waits out its delay it only counts down; the step on which the delay runs
        // out does not start the effect.
        if (Entry.StartDelay > 0)
        {
            Entry.StartDelay -= ElapsedMs;
            ++Index;
            continue;
        }
        if (Entry.Duration > 0)
        {
            // The duration is reduced before the first start, so an instant type with a duration
            // of 1 starts once and ends on the following step.
            Entry.Duration -= ElapsedMs;
            if (!Entry.bStarted)
            {
                // An entry refused because another type is in force is still marked started, so it
                // is never tried again.
                ApplySurpriseEffect(World, Level, Objects, Motion, PlacedIndex, Props, State, Entry.Type);
                Entry.bStarted = true;
            }
            bAnyRunning = true;
            ++Index;
            continue;
        }
        // An entry whose type is no longer in force leaves without an end.
        if (Entry.Type == Surprise.CurrentType)
        {
            EndEffect(Entry.Type, Motion, Props, State);
        }
        Messages.RemoveById(Entry.MessageId);
        // The index is not advanced, because the next entry has moved into this slot.
        Surprise.Active.erase(Surprise.Active.begin() + static_cast<std::ptrdiff_t>(Index));
    }
    // With no entry counting down, the type in force is cleared without calling EndEffect.
    if (!bAnyRunning)
    {
        Surprise.CurrentType = SurpriseNone;
    }
    // This runs every step, after the list, and does nothing unless the drone is invisible.
    GlideDroneBack(Motion, Surprise, ElapsedMs);
}
