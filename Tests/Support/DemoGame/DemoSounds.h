#pragma once

// Sounds: the effects the sound system plays by name, the spoken voice
// messages of both voice types, and the three music tracks, all PCM WAV
// synthesised from simple tones.

#include "Support/DemoGame/DemoEntrySet.h"

namespace DemoGame
{
void AddSounds(FEntrySet& Entries);
} // namespace DemoGame
