/*
 * Drives the weapon sounds of armed level objects each frame. For each object with a turret or an
 * armed seeker, it builds a sound source from the object's position, altitude and class channel
 * settings. It then passes the fire-started flag to the system's weapon sound update and clears
 * the flag. The firing state and handle carried between frames live in a list indexed by
 * placed-object index.
 */
#include "Flow/Level/Sound/ObjectWeaponSounds.h"

#include "Flow/Level/LevelState.h"
#include "Sound/Craft/WeaponSounds.h"
#include "Sound/System/SoundSystem.h"

namespace
{
// The weapon an object fires with and the flag its AI raises at each shot;
// null for an unarmed object.
struct FArmedPart
{
    const FWeaponState* Weapon = nullptr;
    uint8_t* bFireStarted = nullptr;
};

// A turret wins over a mobile seeker, and a seeker without a weapon class counts as unarmed.
FArmedPart ArmedPartOf(FObject& Object)
{
    if (Object.Turret)
    {
        return {&Object.Turret->Weapon, &Object.Turret->bFireStarted};
    }
    if (Object.Mobile && Object.Mobile->Seeker && Object.Mobile->Seeker->WeaponClass)
    {
        return {&Object.Mobile->Seeker->Weapon, &Object.Mobile->Seeker->bFireStarted};
    }
    return {};
}

FWeaponSounds SoundsOf(const FWeaponClass& Weapon)
{
    return {Weapon.FireSound, Weapon.FireStartSound, Weapon.FireEndSound, Weapon.NoAmmoSound, Weapon.bFireSoundLoop};
}
} // namespace

void KeepObjectWeaponSounds(FSoundSystem& Sound, FLevelState& State, std::vector<FObjectWeaponSound>& Sounds)
{
    const std::vector<FPlacedObject>& Placed = State.Level.PlacedObjects;
    Sounds.resize(Placed.size());
    for (FObject& Object : State.Objects)
    {
        const FArmedPart Armed = ArmedPartOf(Object);
        // Objects with no placed record, a removed record or an unknown weapon class are skipped,
        // and their flags are left as they are.
        if (Armed.Weapon == nullptr || Object.PlacedIndex >= Placed.size() || Placed[Object.PlacedIndex].bRemoved ||
            Armed.Weapon->ClassIndex >= State.World->WeaponClasses.size())
        {
            continue;
        }
        const FPlacedObject& Where = Placed[Object.PlacedIndex];
        const FSoundSource Source =
            MakeSoundSource(Object.Motion.Position.X, Object.Motion.Position.Y, Where.Altitude,
                            Where.Class.Get("Sample-channel-range"), Where.Class.Get("Sample-channel-priority"));
        FObjectWeaponSound& Kept = Sounds[Object.PlacedIndex];
        // The flag is raised only by a shot that left, so there was
        // ammunition for it.
        Sound.UpdateWeaponSoundAt(SoundsOf(State.World->WeaponClasses[Armed.Weapon->ClassIndex]), Kept.bFiring,
                                  Kept.Handle, *Armed.bFireStarted != 0, 1.0f, Source);
        *Armed.bFireStarted = 0;
    }
}
