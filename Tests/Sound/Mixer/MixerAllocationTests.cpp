// Counts every heap allocation of this test program, so it can show that the
// device callback allocates nothing once its send buffer has grown.

#include "Sound/Mixer/Mixer.h"
#include "Support/SoundBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<size_t> gAllocations{0};
}

void* operator new(size_t Size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* Block = std::malloc(Size == 0 ? 1 : Size))
    {
        return Block;
    }
    throw std::bad_alloc();
}

void operator delete(void* Block) noexcept
{
    std::free(Block);
}

void operator delete(void* Block, size_t) noexcept
{
    std::free(Block);
}

namespace
{
TEST(MixerAllocation, CallbackAllocatesNothingAfterWarmUp)
{
    Sound::FMixer Mixer;
    Mixer.DeviceRate = 48000;
    Mixer.SetAmbience(Sound::FAmbience{0.85f, 0.6f, 0.45f}, 0xFFEE);
    const auto Sample = Fixture::MakeConstantSample({0.1f, -0.1f}, 22050, 22050);
    for (uint32_t Channel = 1; Channel <= 16; ++Channel)
    {
        Mixer.Play(Sample, Channel % 2 == 0, 100, Sound::ChannelBit(Channel), 40000, 1000, 0.3f);
    }
    std::vector<float> Out(2 * 1024);
    Mixer.Render(Out.data(), 1024);
    // Cut voices into the fade list (the game thread's part) before counting.
    Mixer.Stop(0x00FF);
    for (uint32_t Channel = 1; Channel <= 8; ++Channel)
    {
        Mixer.Play(Sample, true, 100, Sound::ChannelBit(Channel), 20000, -1000, 0.8f);
    }
    const size_t Before = gAllocations.load();
    for (int Pass = 0; Pass < 50; ++Pass)
    {
        Mixer.Render(Out.data(), Pass % 2 == 0 ? 1024 : 512);
    }
    EXPECT_EQ(gAllocations.load(), Before);
}
} // namespace
