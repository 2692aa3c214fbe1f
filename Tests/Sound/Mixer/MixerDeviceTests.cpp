/*
 * Runs the mixer behind a device: the Null backend's callback thread, the Mutex that thread mixes
 * under, reopening at a new rate, the default backend failing without hardware, and MixCallback
 * called by hand. Helpers read a channel's position under the mutex and poll until the device
 * thread moves it.
 */
#include "Sound/Mixer/Mixer.h"
#include "Support/SoundBuilder.h"

#include <miniaudio.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
using namespace std::chrono_literals;

double ChannelPosition(Sound::FMixer& Mixer, uint32_t Channel)
{
    std::lock_guard Lock(Mixer.Mutex);
    return Mixer.Channels[Channel - 1].Position;
}

// Waits (bounded) until the device thread has moved the channel on.
bool WaitForProgress(Sound::FMixer& Mixer, uint32_t Channel, double From)
{
    // 300 tries, 10 ms apart, bound the wait at about three seconds.
    for (int Try = 0; Try < 300; ++Try)
    {
        if (ChannelPosition(Mixer, Channel) != From)
        {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

uint32_t PlayMusic(Sound::FMixer& Mixer)
{
    // Loops a sample on the channels of mask 0x1, leaving volume and pan unset. Returns the
    // channel it got, or 0 when nothing plays.
    return Mixer.Play(Fixture::MakeConstantSample({0.1f, 0.1f}, 44100, 44100), true, 255, 0x1, std::nullopt,
                      std::nullopt, 0.0f);
}

TEST(MixerDevice, NullBackendThreadMixesUnderTheMutex)
{
    Sound::FMixer Mixer;
    ASSERT_TRUE(Mixer.OpenDevice(Sound::FDeviceSettings{false, 22050, false}, Sound::EAudioBackend::Null));
    EXPECT_EQ(Mixer.DeviceRate, 22050u);
    ASSERT_EQ(PlayMusic(Mixer), 1u);
    ASSERT_TRUE(WaitForProgress(Mixer, 1, 0.0));
    {
        // While the game thread holds the mutex the callback cannot mix.
        std::lock_guard Lock(Mixer.Mutex);
        const double Held = Mixer.Channels[0].Position;
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(Mixer.Channels[0].Position, Held);
    }
    EXPECT_TRUE(WaitForProgress(Mixer, 1, ChannelPosition(Mixer, 1)));
}

TEST(MixerDevice, ReopeningAtAnotherRateKeepsTheMusicPlaying)
{
    Sound::FMixer Mixer;
    ASSERT_TRUE(Mixer.OpenDevice(Sound::FDeviceSettings{false, 22050, false}, Sound::EAudioBackend::Null));
    ASSERT_EQ(PlayMusic(Mixer), 1u);
    ASSERT_TRUE(WaitForProgress(Mixer, 1, 0.0));
    // The reopen changes rate and mode. Channel 1 keeping Serial 1 shows the voice was carried
    // over, not replayed.
    ASSERT_TRUE(Mixer.OpenDevice(Sound::FDeviceSettings{true, 44100, true}, Sound::EAudioBackend::Null));
    EXPECT_EQ(Mixer.DeviceRate, 44100u);
    EXPECT_TRUE(Mixer.Settings.bMono);
    EXPECT_TRUE(Mixer.IsPlaying(1));
    EXPECT_EQ(Mixer.Channels[0].Serial, 1u);
    EXPECT_TRUE(WaitForProgress(Mixer, 1, ChannelPosition(Mixer, 1)));
}

TEST(MixerDevice, ReopenRebuildsTheReverbForTheNewRate)
{
    Sound::FMixer Mixer;
    Mixer.SetAmbience(Sound::FAmbience{0.4f, 0.15f, 0.3f}, 0xFFEE);
    ASSERT_TRUE(Mixer.OpenDevice(Sound::FDeviceSettings{false, 22050, false}, Sound::EAudioBackend::Null));
    // The lock keeps the device thread off the reverb while its buffer size is read. 558 is the
    // 22050 Hz length of the first left comb.
    std::lock_guard Lock(Mixer.Mutex);
    ASSERT_NE(Mixer.Reverb, nullptr);
    EXPECT_EQ(Mixer.Reverb->LeftCombs[0].Buffer.size(), 558u);
}

// No sound card here: the default backend fails, the mixer stays without a
// device and says so once.
TEST(MixerDevice, DefaultBackendWithoutSoundCardFailsCleanly)
{
    Sound::FMixer Mixer;
    testing::internal::CaptureStderr();
    const bool bOpened = Mixer.OpenDevice(Sound::FDeviceSettings{});
    const std::string Errors = testing::internal::GetCapturedStderr();
    if (bOpened)
    {
        GTEST_SKIP() << "this machine has a playback device";
    }
    // A failed open leaves DeviceRate at 0, and Play then refuses by returning 0.
    EXPECT_EQ(Mixer.DeviceRate, 0u);
    EXPECT_EQ(PlayMusic(Mixer), 0u);
    size_t Lines = 0;
    // Counts occurrences of the "Sound: " prefix in the captured stderr; exactly one is expected.
    for (size_t At = Errors.find("Sound: "); At != std::string::npos; At = Errors.find("Sound: ", At + 1))
    {
        ++Lines;
    }
    EXPECT_EQ(Lines, 1u) << Errors;
}

TEST(MixerDevice, CallbackMixesTheMixerInItsUserData)
{
    Sound::FMixer Mixer;
    Mixer.DeviceRate = 48000;
    // Volume 65535 and pan 0 give a gain of 1 on both sides, and unset gains jump straight to
    // their target. So each of the 4 stereo frames is 0.5 in both channels.
    ASSERT_EQ(Mixer.Play(Fixture::MakeConstantSample({0.5f}, 100, 48000), true, 0, 1, 65535, 0, 0.0f), 1u);
    ma_device Device{};
    Device.pUserData = &Mixer;
    // The buffer is prefilled with −1, so the expected 0.5 shows the callback writes the buffer
    // rather than adding to it.
    std::vector<float> Out(8, -1.0f);
    Sound::FMixer::MixCallback(&Device, Out.data(), nullptr, 4);
    EXPECT_EQ(Out, std::vector<float>(8, 0.5f));
}
} // namespace
