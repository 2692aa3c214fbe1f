/*
 * Collects the local player's shield, energy, cash, ammo, time, motion and surprise figures into
 * the struct the HUD panel draws. Fields that need the world or the craft's motion keep their
 * defaults when those are absent. It also counts the enemies still standing by walking every
 * object.
 */
#include "Flow/Level/Drawing/PanelStatus.h"

#include "Flow/Level/LevelState.h"

#include <cmath>

namespace
{
// An object counts when it is armed (a turret, a seeking mobile, or an active generator), still
// has energy, and its placed entry is in range and not removed. An index out of range never
// counts.
bool CountsAsEnemy(const FObject& Object, const FLevel& Level)
{
    const bool bArmed =
        Object.Turret || (Object.Mobile && Object.Mobile->Seeker) || (Object.Generator && Object.Generator->bActive);
    const bool bPlaced =
        Object.PlacedIndex < Level.PlacedObjects.size() && !Level.PlacedObjects[Object.PlacedIndex].bRemoved;
    return bArmed && Object.Energy > 0.0f && bPlaced;
}
} // namespace

FPanelStatus MakePanelStatus(FLevelState& State, float FullSpeed)
{
    FLevelPlayer& Local = State.Local();
    FPlayerState& Player = Local.State;
    FPanelStatus Status;
    Status.Shield = Player.Shield;
    Status.ShieldMax = Player.ShieldMax;
    Status.Energy = Player.Energy;
    Status.EnergyMax = Player.EnergyMax;
    Status.Money = Player.Cash;
    if (State.World)
    {
        if (const FAmmoEntry* Ammo = State.World->CurrentSlotAmmo(Player))
        {
            Status.Ammo = Ammo->Count;
        }
        Status.TimeMs = uint32_t(State.World->Time);
        Status.WeaponSlot = Player.Weapons.Slot;
    }
    if (Local.Motion)
    {
        // Speed is the length of the inertia vector. Example: inertia (3, 4) gives 5.
        Status.Speed = std::hypot(Local.Motion->Inertia.X, Local.Motion->Inertia.Y);
        Status.X = Local.Motion->Position.X;
        Status.Y = Local.Motion->Position.Y;
    }
    Status.Killed = Player.Killed;
    for (const FObject& Object : State.Objects)
    {
        Status.EnemiesLeft += CountsAsEnemy(Object, State.Level) ? 1 : 0;
    }
    // The lamp lights whenever the current maximum speed differs from the remembered full speed,
    // whether higher or lower. It stays off when there are no motion properties.
    Status.LowSpeed = Local.MotionProperties && Local.MotionProperties->SpeedMax != FullSpeed;
    Status.Locked = Player.Weapons.bTargeted;
    Status.SurpriseActive = Player.Surprise.CurrentType != 0;
    // Only started surprises report their durations, so the list can be shorter than Active.
    for (const FActiveSurprise& Surprise : Player.Surprise.Active)
    {
        if (Surprise.bStarted)
        {
            Status.SurpriseTimesMs.push_back(Surprise.Duration);
        }
    }
    return Status;
}
