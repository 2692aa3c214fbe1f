#pragma once

// The mixer that the running sound system published. Null while sound is off
// or failed to start; the helpers below then answer as for a silent mixer, so
// game code runs the same with or without sound.

#include <cstdint>

namespace Sound
{
struct FMixer;

extern FMixer* gMixer;

// Serial of the sound now playing on channel 1..16; 0 when the channel is
// free, the number is out of range, or there is no mixer.
uint32_t GetChannelSerial(uint32_t Channel);

// Volume of channel 2, the base volume of positional sounds; 0 without a
// mixer.
int32_t GetEffectsVolume();
} // namespace Sound
