#pragma once

// The level's sounds and spoken voices through the published sound system;
// each call does nothing while sound is off (a voice still goes to a set
// capture list).

#include "Sound/System/SoundSystemGlobals.h"

#include <cstdint>
#include <vector>

// Routes the voices of the calls in its scope to a craft's capture list
// (none: spoken here).
class FScopedVoiceCapture
{
public:
    explicit FScopedVoiceCapture(std::vector<FVoiceEvent>* Capture);
    ~FScopedVoiceCapture();
    FScopedVoiceCapture(const FScopedVoiceCapture&) = delete;
    FScopedVoiceCapture& operator=(const FScopedVoiceCapture&) = delete;

private:
    std::vector<FVoiceEvent>* Previous;
};

// Queues a voice; with bAtOnce a queued voice starts in this very call.
void PlayLevelVoice(uint8_t Id, int32_t Delay, uint32_t Duration, uint32_t Grace, bool bAtOnce);
// Empties the voice queue first, then speaks at once.
void PlayOnlyVoice(uint8_t Id);
void StopEngineChannel();

enum class ELevelSound : uint8_t
{
    Scream,
    PickupHeavy,
    Money,
    Electric,
};

void PlayLevelSound(ELevelSound Sound);
