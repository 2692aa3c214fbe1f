#pragma once

// What game code reaches of the sound front end without depending on it: the
// published sound system (null while sound is off or failed to start) and
// the list that captures voice messages meant for a remote co-op player.

#include <cstdint>
#include <vector>

struct FSoundSystem;

// A voice message recorded instead of played: the arguments of
// FSoundSystem::PlayVoice.
struct FVoiceEvent
{
    uint8_t Id = 0;
    int32_t Delay = 0;
    uint32_t Duration = 0;
    uint32_t Grace = 0;
};

extern FSoundSystem* gSoundSystem;
extern std::vector<FVoiceEvent>* gVoiceCapture;
