#pragma once

// The records the mixer keeps per channel and per fading voice. Channels are
// numbered 1 to 16 everywhere outside the mixer's own arrays; a channel mask
// has bit n-1 for channel n.

#include "Resources/Audio/Sample.h"

#include <cstdint>
#include <memory>

namespace Sound
{
inline constexpr uint32_t ChannelCount = 16;
inline constexpr uint32_t AllChannels = 0xFFFF;

// Bit of channel n (1..16) in a channel mask; 0 for any other number.
constexpr uint32_t ChannelBit(uint32_t Channel)
{
    return Channel >= 1 && Channel <= ChannelCount ? 1u << (Channel - 1) : 0u;
}

struct FDeviceSettings
{
    bool bEightBit = false;
    uint32_t Frequency = 22050;
    bool bMono = false;
};

// Smoothing and filter memory of one voice; a voice starts at its target
// gains the first time it is mixed so that a new sound does not fade in.
struct FVoiceState
{
    float GainLeft = 0.0f;
    float GainRight = 0.0f;
    bool bGainsSet = false;
    float FilterLeft = 0.0f;
    float FilterRight = 0.0f;
};

// Frames of a decoded sample (values per channel); 0 when it has no channel.
uint64_t SampleFrames(const FSample& Sample);

struct FChannel
{
    std::shared_ptr<const FSample> Sample;
    double Position = 0.0;
    bool bLoop = false;
    uint32_t Priority = 0;
    int32_t Volume = 65535;
    int32_t Pan = 0;
    uint32_t Serial = 0;
    float LowPass = 0.0f;
    FVoiceState Voice;

    // Seconds of the sample still to play from the read position.
    double RemainingSeconds() const;
};

// A cut channel dying away; the reverb send is frozen when it is cut.
struct FFadingVoice
{
    std::shared_ptr<const FSample> Sample;
    double Position = 0.0;
    bool bLoop = false;
    float LowPass = 0.0f;
    bool bReverbSend = false;
    FVoiceState Voice;
};
} // namespace Sound
