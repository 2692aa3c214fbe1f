#include "Game/State/WorldSupport.h"

#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/System/SoundSystem.h"

#include <utility>

const FPlayerView* FindPlayerByPlacedIndex(std::span<const FPlayerView> Players, uint64_t PlacedIndex)
{
    for (const FPlayerView& Player : Players)
    {
        if (Player.PlacedIndex == PlacedIndex)
        {
            return &Player;
        }
    }
    return nullptr;
}

FObject* FindObjectByPlacedIndex(std::span<FObject> Objects, uint64_t PlacedIndex)
{
    for (FObject& Object : Objects)
    {
        if (Object.PlacedIndex == PlacedIndex)
        {
            return &Object;
        }
    }
    return nullptr;
}

bool IsPlacedRemoved(const FLevel& Level, uint64_t PlacedIndex)
{
    return PlacedIndex < Level.PlacedObjects.size() && Level.PlacedObjects[PlacedIndex].bRemoved;
}

bool IsSoundRunning()
{
    return ActiveSoundSystem != nullptr && Sound::gMixer != nullptr;
}

void PlayWorldVoice(uint8_t VoiceId, int32_t Delay, uint32_t Duration, uint32_t Grace,
                    std::vector<FVoiceEvent>* Capture)
{
    // The given list is the sound system's capture list for this one call:
    // a remote player's voices travel with the next snapshot, whether or not
    // this machine plays sound.
    std::vector<FVoiceEvent>* const Previous = std::exchange(gVoiceCapture, Capture);
    FSoundSystem::PlayVoice(VoiceId, Delay, Duration, Grace);
    gVoiceCapture = Previous;
}
