/*
 * Holds the published sound system and the capture list; CaptureVoice appends voice requests while
 * a list is set.
 */
#include "Sound/System/SoundSystemGlobals.h"

FSoundSystem* ActiveSoundSystem = nullptr;
std::vector<FVoiceEvent>* gVoiceCapture = nullptr;

bool CaptureVoice(const FVoiceEvent& Voice)
{
    if (gVoiceCapture == nullptr)
    {
        return false;
    }
    gVoiceCapture->push_back(Voice);
    return true;
}
