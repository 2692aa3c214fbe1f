#pragma once

// The game's 16-channel software mixer. Game code starts and steers sounds on
// numbered channels; the playback device's own thread pulls mixed frames
// through MixCallback. One mutex guards every field: game-thread operations
// hold it for their whole body, the callback for the whole mix, and the sound
// front end writes the pause flag, the ambience, the reverb mask and channel
// fields directly while holding it.

#include "Sound/Dsp/Reverb.h"
#include "Sound/Mixer/MixerTypes.h"
#include "Sound/Positional/SoundHandle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct ma_device;

namespace Sound
{
struct FDevice;

inline constexpr size_t FadeListLimit = 32;

// Which audio backend the device opens on. The game uses the system's
// default; the null backend plays into nothing at the device rate, which
// lets machines without a sound card run the device thread.
enum class EAudioBackend
{
    Default,
    Null,
};

// Constants of one mix pass over a device buffer.
struct FMixPass
{
    float* Output = nullptr;
    uint32_t FrameCount = 0;
    uint32_t DeviceRate = 0;
    bool bMono = false;
    float Smoothing = 0.0f;
    float Fade = 0.0f;
};

// How one voice is heard in a pass.
struct FVoiceMix
{
    float TargetLeft = 0.0f;
    float TargetRight = 0.0f;
    float LowPass = 0.0f;
    // Two values per device frame, or null when the voice feeds no reverb.
    float* Send = nullptr;
    bool bFading = false;
};

// Reverb preset of a world kind.
struct FAmbience
{
    float Room = 0.0f;
    float Damping = 0.0f;
    float Wet = 0.0f;
};

struct FMixer
{
    std::mutex Mutex;
    std::array<FChannel, ChannelCount> Channels;
    // Rate the open device really runs at; 0 while no device is open. Offline
    // rendering sets it directly and calls Render.
    uint32_t DeviceRate = 0;
    FDeviceSettings Settings;
    uint32_t NextSerial = 1;
    bool bPaused = false;
    // Oldest first, never more than FadeListLimit entries.
    std::vector<FFadingVoice> FadeList;
    float AmbienceRoom = 0.0f;
    float AmbienceDamping = 0.0f;
    float AmbienceWet = 0.0f;
    bool bAmbienceOn = false;
    uint32_t ReverbMask = 0;
    std::unique_ptr<FReverb> Reverb;
    std::vector<float> SendBuffer;
    std::unique_ptr<FDevice> Device;

    FMixer();
    ~FMixer();
    FMixer(const FMixer&) = delete;
    FMixer& operator=(const FMixer&) = delete;

    // (Re)opens the playback device; channels and fading voices play on at
    // the new rate. False leaves the mixer without a device.
    bool OpenDevice(const FDeviceSettings& NewSettings, EAudioBackend Backend = EAudioBackend::Default);

    // Channel 1..16 that now plays the sample, or 0 when nothing plays.
    uint32_t Play(std::shared_ptr<const FSample> Sample, bool bLoop, uint32_t Priority, uint32_t Mask,
                  std::optional<int32_t> Volume, std::optional<int32_t> Pan, float LowPass);
    // Play, also giving the serial the channel got ({0, 0} when nothing
    // plays). Asking for the serial afterwards could find a short sample
    // already ended and the channel idle, and a handle with serial 0 would
    // then match that idle channel.
    FSoundHandle PlayTracked(std::shared_ptr<const FSample> Sample, bool bLoop, uint32_t Priority, uint32_t Mask,
                             std::optional<int32_t> Volume, std::optional<int32_t> Pan, float LowPass);
    void Stop(uint32_t Mask);
    void SetVolume(uint32_t Channel, int32_t Volume);
    void SetPan(uint32_t Channel, int32_t Pan);
    void SetLowPass(uint32_t Channel, float LowPass);
    bool IsPlaying(uint32_t Channel);

    // Under the mutex: the ambience (none switches the reverb off), the
    // channels that feed the reverb, and a fresh reverb without the old tail.
    void SetAmbience(const std::optional<FAmbience>& Ambience, uint32_t Mask);

    // Builds the reverb for the ambience and device rate, or drops it. The
    // caller holds the mutex.
    void RebuildReverb();

    // Fills FrameCount device frames (1 or 2 values each, by the mono
    // setting) under the mutex.
    void Render(float* Output, uint32_t FrameCount);

    // The device's data callback; its user data is the mixer.
    static void MixCallback(ma_device* Device, void* Output, const void* Input, uint32_t FrameCount);

    // Adds one voice to the pass. False when it has ended: a one-shot sample
    // ran out, or a fading voice became inaudible.
    static bool MixVoice(const FSample& Sample, double& Position, bool bLoop, const FVoiceMix& Mix, FVoiceState& Voice,
                         const FMixPass& Pass);

private:
    void CloseDevice();
    void CutChannel(FChannel& Channel);
    std::optional<uint32_t> ChooseChannel(uint32_t Mask, uint32_t Priority) const;
    void MixVoices(const FMixPass& Pass, float* Send);
    void MixReverb(const FMixPass& Pass);
};
} // namespace Sound
