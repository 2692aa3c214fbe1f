/*
 * Keeps a started positional sound following its source through the published mixer, and forgets
 * it once the channel's serial shows another sound took the channel.
 */
#include "Sound/Positional/SoundHandle.h"

#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/Mixer/Mixer.h"

void FSoundHandle::Clear()
{
    Channel = 0;
    Serial = 0;
}

void FSoundHandle::Update(const std::optional<FSoundSource>& Source)
{
    Sound::FMixer* Mixer = Sound::gMixer;
    if (!Mixer || Channel == 0)
    {
        return;
    }
    // Forgets without stopping: after a serial change the channel may be playing someone else's
    // sound.
    if (!Source || Sound::GetChannelSerial(Channel) != Serial)
    {
        Clear();
        return;
    }
    const int32_t Volume = Source->VolumeAt(Sound::GetEffectsVolume());
    // 800 is the distance at which VolumeAt reaches silence.
    if (Source->DistanceToListener() >= 800.0f || Volume <= 0)
    {
        Mixer->Stop(Sound::ChannelBit(Channel));
        Clear();
        return;
    }
    Mixer->SetVolume(Channel, Volume);
    Mixer->SetPan(Channel, Source->PanAt());
    Mixer->SetLowPass(Channel, Source->LowPassAt());
}
