/*
 * Answers game queries about channels by reading the published mixer under its mutex, and gives 0
 * whenever no mixer is published.
 */
#include "Sound/Mixer/CurrentMixer.h"

#include "Sound/Mixer/Mixer.h"

namespace Sound
{
FMixer* gMixer = nullptr;

uint32_t GetChannelSerial(uint32_t Channel)
{
    if (!gMixer || Channel < 1 || Channel > ChannelCount)
    {
        return 0;
    }
    std::lock_guard Lock(gMixer->Mutex);
    const FChannel& Record = gMixer->Channels[Channel - 1];
    // Only a channel that holds a sample reports its serial; an idle channel gives 0.
    return Record.Sample ? Record.Serial : 0;
}

int32_t GetEffectsVolume()
{
    if (!gMixer)
    {
        return 0;
    }
    std::lock_guard Lock(gMixer->Mutex);
    return gMixer->Channels[1].Volume;
}
} // namespace Sound
