/*
 * Drives the player's weapon sounds on mixer channel 2 from the trigger and ammo state at each
 * call. Two flags carry state between calls: bWeaponStartBegun is set while a start sound plays,
 * and bWeaponLoopRunning is set once the fire sound has begun. Together with whether the channel
 * still plays, they choose between the start, fire, end and no-ammo sounds.
 */
#include "Sound/System/SoundSystem.h"

namespace
{
constexpr uint32_t WeaponChannel = 2;
constexpr uint32_t WeaponBit = Sound::ChannelBit(WeaponChannel);
constexpr uint32_t WeaponPriority = 191;
} // namespace

void FSoundSystem::PlayWeapon(std::string_view Name, bool bLoop)
{
    if (Name.empty())
    {
        return;
    }
    // Stopping first lets the new sound replace whatever the channel was playing.
    Mixer.Stop(WeaponBit);
    Mixer.Play(FindSample(Name), bLoop, WeaponPriority, WeaponBit, std::nullopt, std::nullopt, 0.0f);
}

void FSoundSystem::UpdateWeaponSound(const FWeaponSounds& Weapon, bool bTrigger, bool bHasAmmo, float Amount)
{
    const bool bPlaying = Mixer.IsPlaying(WeaponChannel);
    if (!bHasAmmo)
    {
        if (!bTrigger)
        {
            if (bWeaponLoopRunning && Weapon.bFireSoundLoop && bPlaying)
            {
                Mixer.Stop(WeaponBit);
            }
            return;
        }
        if (bWeaponStartBegun || bWeaponLoopRunning)
        {
            bWeaponStartBegun = false;
            bWeaponLoopRunning = false;
            Mixer.Stop(WeaponBit);
        }
        // Plays only when the channel is silent, so a held trigger repeats the no-ammo sound
        // instead of restarting it at every call.
        if (!Mixer.IsPlaying(WeaponChannel))
        {
            PlayWeapon(Weapon.NoAmmoSound, false);
        }
        return;
    }
    if (!bTrigger)
    {
        const bool bEndLoop = !Weapon.FireSound.empty() && bWeaponLoopRunning && Weapon.bFireSoundLoop;
        // A fire sound that has already finished while the loop flag was set also gets its end
        // sound.
        const bool bEndStarted = !Weapon.FireStartSound.empty() && bWeaponLoopRunning && !bPlaying;
        if (bEndLoop || bEndStarted)
        {
            bWeaponStartBegun = false;
            bWeaponLoopRunning = false;
            Mixer.Stop(WeaponBit);
            PlayWeapon(Weapon.FireEndSound, false);
        }
        return;
    }
    if (!Weapon.FireStartSound.empty() && !bWeaponLoopRunning)
    {
        if (bWeaponStartBegun)
        {
            // The start sound plays to its end; the fire sound begins at the
            // next call after that.
            if (!bPlaying)
            {
                bWeaponStartBegun = false;
                bWeaponLoopRunning = !Weapon.FireSound.empty();
            }
        }
        else if (Amount == 0.0f)
        {
            PlayWeapon(Weapon.NoAmmoSound, false);
        }
        else
        {
            bWeaponStartBegun = true;
            bWeaponLoopRunning = false;
            PlayWeapon(Weapon.FireStartSound, false);
        }
        return;
    }
    // Nothing to do while the fire sound still plays.
    if (Weapon.FireSound.empty() || (bWeaponLoopRunning && bPlaying))
    {
        return;
    }
    // A zero amount plays the no-ammo sound and leaves both flags as they are.
    if (Amount == 0.0f)
    {
        PlayWeapon(Weapon.NoAmmoSound, false);
        return;
    }
    bWeaponStartBegun = false;
    bWeaponLoopRunning = true;
    PlayWeapon(Weapon.FireSound, Weapon.bFireSoundLoop);
}
