#pragma once

// What game code reaches of the sound front end without depending on it: the
// published sound system (null while sound is off or failed to start), the
// list that captures voice messages meant for a remote co-op player, and the
// voice queue of the published sound system.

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

// Queues a voice on the published sound system; true when a request was
// queued. The sound front end sets it together with ActiveSoundSystem and clears
// it with it; while it is null no voice is spoken on this machine.
using FVoiceQueue = bool (*)(const FVoiceEvent& Voice);
extern FVoiceQueue gQueueVoice;

// The first step of queuing a voice, which needs no sound system: while a
// capture list is set the request is appended to it and goes no further
// (true); otherwise false.
bool CaptureVoice(const FVoiceEvent& Voice);
