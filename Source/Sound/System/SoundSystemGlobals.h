#pragma once

// What game code reaches of the sound front end: the published sound system
// (null while sound is off or failed to start) and the list that captures
// voice messages meant for a remote co-op player.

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

extern FSoundSystem* ActiveSoundSystem;
extern std::vector<FVoiceEvent>* gVoiceCapture;

// The first step of queuing a voice, which needs no sound system: while a
// capture list is set the request is appended to it and goes no further
// (true); otherwise false.
bool CaptureVoice(const FVoiceEvent& Voice);
