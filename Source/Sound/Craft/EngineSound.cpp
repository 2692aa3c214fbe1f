#include "Sound/System/SoundSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t EngineChannel = 4;
} // namespace

void FSoundSystem::UpdateEngineSound(float Speed, float TopSpeed, bool bStarting, bool bStartWanted)
{
    const int32_t Full = EffectsVolume();
    if (bStarting)
    {
        if (bStartWanted && !Mixer.IsPlaying(EngineChannel))
        {
            Mixer.SetVolume(EngineChannel, Full);
            PlayOnChannel(FindSample("start-engine.wav"), EngineChannel, false, true);
        }
        return;
    }
    if (!Mixer.IsPlaying(EngineChannel))
    {
        PlayOnChannel(FindSample("qz-motor.wav"), EngineChannel, true, true);
    }
    // A third of the effects volume when still, the full volume at top
    // speed, louder still above it (up to the mixer's clamp).
    const int32_t Floor = Full / 3;
    double Volume = Floor;
    if (TopSpeed != 0.0f)
    {
        Volume = Floor + static_cast<double>(Full - Floor) * static_cast<double>(Speed) / static_cast<double>(TopSpeed);
    }
    // Clamped before the conversion so that no speed overflows it.
    Volume = std::isnan(Volume) ? Floor : std::clamp(std::trunc(Volume), static_cast<double>(Floor), 65535.0);
    Mixer.SetVolume(EngineChannel, static_cast<int32_t>(Volume));
}

void FSoundSystem::StopCraftSounds()
{
    Mixer.Stop(Sound::ChannelBit(2) | Sound::ChannelBit(EngineChannel));
}
