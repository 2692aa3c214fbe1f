#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/System/SoundSystem.h"

namespace
{
// The handle's sound is still the one on its channel.
bool IsLive(const FSoundHandle& Handle)
{
    return Sound::gMixer && Handle.Channel != 0 && Sound::GetChannelSerial(Handle.Channel) == Handle.Serial;
}
} // namespace

void FSoundSystem::PlayWeaponAt(std::string_view Name, FSoundHandle& Handle, bool bLive, const FSoundSource& Source)
{
    if (Name.empty() || !Sound::gMixer)
    {
        return;
    }
    std::shared_ptr<const Sound::FSample> Sample = FindSample(Name);
    if (!Sample)
    {
        return;
    }
    const int32_t Volume = Source.VolumeAt(Sound::GetEffectsVolume());
    if (Source.DistanceToListener() >= 800.0f || Volume < 1)
    {
        return;
    }
    // A new shot replaces the previous one on its channel.
    const uint32_t Mask = bLive ? Sound::ChannelBit(Handle.Channel) : Source.ChannelMask;
    // Cleared when nothing could play.
    Handle = Sound::gMixer->PlayTracked(std::move(Sample), false, Source.Priority, Mask, Volume, Source.PanAt(),
                                        Source.LowPassAt());
}

bool FSoundSystem::UpdateWeaponSoundAt(const FWeaponSounds& Weapon, bool& bFiring, FSoundHandle& Handle, bool bTrigger,
                                       float Amount, const FSoundSource& Source)
{
    Handle.Update(Source);
    const bool bLive = IsLive(Handle);
    if (!bTrigger)
    {
        if (bFiring && !bLive)
        {
            bFiring = false;
            if (Weapon.bFireSoundLoop)
            {
                PlayWeaponAt(Weapon.FireEndSound, Handle, bLive, Source);
            }
        }
    }
    else if (Amount == 0.0f)
    {
        if (!bLive)
        {
            PlayWeaponAt(Weapon.NoAmmoSound, Handle, bLive, Source);
        }
    }
    else if (!(Weapon.bFireSoundLoop && bLive))
    {
        // Other crafts' sounds never loop: a looping weapon repeats its fire
        // sound each time the last one has ended.
        bFiring = true;
        PlayWeaponAt(Weapon.FireSound.empty() ? Weapon.FireStartSound : Weapon.FireSound, Handle, bLive, Source);
    }
    return bLive;
}
