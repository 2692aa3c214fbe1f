#pragma once

// The player's sound switches and volumes as the sound system takes them.
// The settings file keeps the same fields in the same order and hands them
// over as they are.

#include <cstdint>

namespace Sound
{
struct FAudioSettings
{
    bool bMusic = true;
    bool bSoundFx = true;
    bool bVoices = true;
    // 0..65535 each.
    int32_t MusicVolume = 65535;
    int32_t SoundFxVolume = 32767;
    int32_t VoicesVolume = 65535;
};
} // namespace Sound
