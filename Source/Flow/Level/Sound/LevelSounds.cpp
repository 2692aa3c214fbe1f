/*
 * Level-side wrappers over the published sound system, covering voice queuing, stopping the engine
 * channel and a fixed set of one-shot sounds, plus a scope guard that swaps the global voice
 * capture list.
 */
#include "Flow/Level/Sound/LevelSounds.h"

#include "Game/State/WorldSupport.h"
#include "Sound/System/SoundSystem.h"

#include <utility>

namespace
{
// The engine's channel (4) as a mixer channel mask.
constexpr uint32_t EngineChannelMask = 8;
} // namespace

// Installs Capture and keeps the list it replaced, so nested scopes restore each other in reverse
// order.
FScopedVoiceCapture::FScopedVoiceCapture(std::vector<FVoiceEvent>* Capture)
    : Previous(std::exchange(gVoiceCapture, Capture))
{
}

FScopedVoiceCapture::~FScopedVoiceCapture()
{
    gVoiceCapture = Previous;
}

void PlayLevelVoice(uint8_t Id, int32_t Delay, uint32_t Duration, uint32_t Grace, bool bAtOnce)
{
    // The voices are updated at once only when PlayVoice reports success and sound is running.
    if (FSoundSystem::PlayVoice(Id, Delay, Duration, Grace) && bAtOnce && IsSoundRunning())
    {
        ActiveSoundSystem->UpdateVoices();
    }
}

void PlayOnlyVoice(uint8_t Id)
{
    FSoundSystem::ClearVoices();
    PlayLevelVoice(Id, 0, 1000, 10000, true);
}

void StopEngineChannel()
{
    if (IsSoundRunning())
    {
        ActiveSoundSystem->Mixer.Stop(EngineChannelMask);
    }
}

void PlayLevelSound(ELevelSound Sound)
{
    if (!IsSoundRunning())
    {
        return;
    }
    switch (Sound)
    {
    case ELevelSound::Scream:
        ActiveSoundSystem->PlayScream();
        break;
    case ELevelSound::PickupHeavy:
        ActiveSoundSystem->PlayPickupHeavy();
        break;
    case ELevelSound::Money:
        ActiveSoundSystem->PlayMoney();
        break;
    case ELevelSound::Electric:
        ActiveSoundSystem->PlayElectric();
        break;
    }
}
