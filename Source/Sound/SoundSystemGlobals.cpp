/*
 * Storage for the two globals the header declares, both starting null.
 */
#include "Sound/SoundSystemGlobals.h"

FSoundSystem* gSoundSystem = nullptr;
std::vector<FVoiceEvent>* gVoiceCapture = nullptr;
