#include "Game/State/WorldSupport.h"

#include "Sound/CurrentMixer.h"
#include "Sound/SoundSystemGlobals.h"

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
    return gSoundSystem != nullptr && Sound::gMixer != nullptr;
}

void PlayWorldVoice(uint8_t VoiceId, int32_t Delay, uint32_t Duration, uint32_t Grace,
                    std::vector<FVoiceEvent>* Capture)
{
    if (gSoundSystem == nullptr)
    {
        return;
    }
    // A remote player's voices travel with the next snapshot instead of
    // being spoken here.
    if (Capture != nullptr)
    {
        Capture->push_back(FVoiceEvent{VoiceId, Delay, Duration, Grace});
    }
}
