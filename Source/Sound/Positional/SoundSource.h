#pragma once

// Positional sound: a point in the level with the channels and priority its
// sounds may use, heard from the one listener (the local player's craft).
// Loudness, pan and muffling follow the distance to the listener.

#include <cstdint>
#include <string_view>

struct FSoundSource
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    // Channels the sound may take (bit n-1 = channel n); 0 = not positional.
    uint32_t ChannelMask = 0;
    uint32_t Priority = 0;

    // Largest axis difference to the listener.
    float DistanceToListener() const;
    // Base volume: full up to 400 px, silent from 800 px.
    int32_t VolumeAt(int32_t BaseVolume) const;
    int32_t PanAt() const;
    float LowPassAt() const;
};

// Where every positional sound is heard from; 0, 0, 0 until first set.
void SetListenerPosition(float X, float Y, float Z);

// A source from a class's "Sample-channel-range" ("first , last") and
// "Sample-channel-priority" texts. A range that is not two integers gives
// mask 0, which plays its sounds as plain ones.
FSoundSource MakeSoundSource(float X, float Y, float Z, std::string_view ChannelRange, std::string_view Priority);
