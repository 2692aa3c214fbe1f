#include "Sound/System/SoundSystem.h"

#include <array>

namespace
{
// Cheers when the player acts again after a pause, remarks after a long idle.
constexpr std::array<uint8_t, 3> Cheers = {35, 40, 41};
constexpr std::array<uint8_t, 4> Remarks = {31, 32, 33, 34};
constexpr uint32_t CheerAfterIdleMs = 3000;
constexpr uint32_t RemarkAfterIdleMs = 20000;
} // namespace

void FSoundSystem::PlayIdleVoice(uint32_t Now, bool bActive)
{
    FIdleVoiceClocks& Clocks = gIdleVoiceClocks;
    // Unsigned differences: the millisecond count may wrap.
    if (bActive)
    {
        Clocks.LastActive = Now;
        if (Clocks.LastIdle != 0 && Now - Clocks.LastIdle >= CheerAfterIdleMs)
        {
            if (Now % 8 < Cheers.size())
            {
                PlayVoice(Cheers[Now % 8], 300, 2000, 0);
            }
            Clocks.LastIdle = Now;
        }
        return;
    }
    Clocks.LastIdle = Now;
    if (Clocks.LastActive != 0 && Now - Clocks.LastActive >= RemarkAfterIdleMs)
    {
        if ((Now & 4) == 0)
        {
            PlayVoice(Remarks[Now % 8], 0, 3000, 0);
        }
        Clocks.LastActive = Now;
    }
}
