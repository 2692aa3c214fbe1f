/*
 * Short effect sounds. Two of them play with priority 191 on any channel of the mask; the rest use
 * the fixed interface or pickup channel, where each new sound goes onto that channel.
 */
#include "Sound/System/SoundSystem.h"

namespace
{
constexpr uint32_t InterfaceChannel = 2;
constexpr uint32_t PickupChannel = 3;
} // namespace

void FSoundSystem::PlayAnywhere(std::string_view Name)
{
    Mixer.Play(FindSample(Name), false, 191, Sound::AllChannels, std::nullopt, 0, 0.0f);
}

void FSoundSystem::PlayFade()
{
    PlayAnywhere("fade.wav");
}

void FSoundSystem::PlayElectric()
{
    PlayAnywhere("electric.wav");
}

// The two sounds below take the weapon's channel from a start sound.
void FSoundSystem::PlayWeaponSwitch()
{
    PlayOnChannel(FindSample("weapon-switch.wav"), InterfaceChannel, false, true);
    // Cleared so that UpdateWeaponSound does not take the end of this sound for the end of a
    // weapon start sound and then begin the fire sound.
    bWeaponStartBegun = false;
}

void FSoundSystem::PlayScream()
{
    PlayOnChannel(FindSample("aaaa.wav"), InterfaceChannel, false, true);
    bWeaponStartBegun = false;
}

void FSoundSystem::PlayPickupHeavy()
{
    PlayOnChannel(FindSample("pickup-heavy.wav"), PickupChannel, false, true);
}

void FSoundSystem::PlayMoney()
{
    PlayOnChannel(FindSample("money.wav"), PickupChannel, false, true);
}

void FSoundSystem::PlayShieldAlarm()
{
    PlayOnChannel(FindSample("shield-alarm.wav"), PickupChannel, false, false);
}
