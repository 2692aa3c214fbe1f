/*
 * Pins the mixer's fixed laws to worked numbers: the volume curve, the pan curve that lowers only
 * the far side, the per-frame smoothing, fade and low-pass constants, and the reverb's delay
 * sizing, clamping and first echo. Volume and pan rows run as parameterised suites and must match
 * within 1e-6.
 */
#include "Sound/Dsp/MixerLaws.h"
#include "Sound/Dsp/Reverb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct FVolumeCase
{
    int32_t Volume;
    float Gain;
};

// Expected gains worked out from the curve: k = v >> 8, hundredths of a dB
// m = trunc(873 ln((k + 1) / 256)), gain 10^(m / 2000).
class VolumeLaw : public testing::TestWithParam<FVolumeCase>
{
};

TEST_P(VolumeLaw, GivesTheCurvesGain)
{
    EXPECT_NEAR(Sound::VolumeToGain(GetParam().Volume), GetParam().Gain, 1e-6f);
}

// 255 and 511 show the low byte is dropped. k = 0 gives silence rather than the curve's value.
// 65280 and 65535 both reach k = 255, where ln 1 = 0 gives a gain of exactly 1.
INSTANTIATE_TEST_SUITE_P(Volumes, VolumeLaw,
                         testing::Values(FVolumeCase{0, 0.0f}, FVolumeCase{255, 0.0f},
                                         FVolumeCase{256, 0.0076295689f}, // k = 1, m = -4235
                                         FVolumeCase{511, 0.0076295689f}, // still k = 1
                                         FVolumeCase{16384, 0.25234808f}, // k = 64, m = -1196
                                         FVolumeCase{32767, 0.49831046f}, // k = 127, m = -605, about -6 dB
                                         FVolumeCase{65279, 0.99655208f}, // k = 254, m = -3
                                         FVolumeCase{65280, 1.0f}, FVolumeCase{65535, 1.0f}));

struct FPanCase
{
    int32_t Pan;
    float Left;
    float Right;
};

class PanLaw : public testing::TestWithParam<FPanCase>
{
};

TEST_P(PanLaw, AttenuatesOnlyTheFarSide)
{
    const Sound::FPanFactors Factors = Sound::PanToFactors(GetParam().Pan);
    EXPECT_NEAR(Factors.Left, GetParam().Left, 1e-6f);
    EXPECT_NEAR(Factors.Right, GetParam().Right, 1e-6f);
}

// The rows fit d = 255 − (|Pan| >> 7). For example, 16383 >> 7 = 127 gives d = 128, and m =
// trunc(873 ln(129/256)) = −598 gives a factor of 0.5023. Positive pans lower the left side and
// negative pans the right.
INSTANTIATE_TEST_SUITE_P(Pans, PanLaw,
                         testing::Values(FPanCase{0, 1.0f, 1.0f}, FPanCase{100, 1.0f, 1.0f}, FPanCase{-127, 1.0f, 1.0f},
                                         FPanCase{128, 0.99655208f, 1.0f},    // d = 254
                                         FPanCase{16383, 0.50234259f, 1.0f},  // d = 128
                                         FPanCase{-16384, 1.0f, 0.49831046f}, // d = 127
                                         FPanCase{32639, 0.0076295689f, 1.0f},
                                         FPanCase{32640, 0.0f, 1.0f}, // d = 0: silent
                                         FPanCase{32767, 0.0f, 1.0f}, FPanCase{-32767, 1.0f, 0.0f}));

TEST(MixerConstants, SmoothAndFadeWithTheirTimeConstants)
{
    EXPECT_NEAR(Sound::SmoothingPerFrame(48000), 0.00415800f, 1e-7f);
    EXPECT_NEAR(Sound::FadePerFrame(48000), 0.99307961f, 1e-7f);
    // Strongest low-pass: 700 Hz.
    EXPECT_NEAR(Sound::LowPassCoefficient(1.0f, 48000), 0.08755711f, 1e-6f);
    // Amounts above 1 are as strong as 1.
    EXPECT_EQ(Sound::LowPassCoefficient(3.0f, 48000), Sound::LowPassCoefficient(1.0f, 48000));
}

TEST(Reverb, SizesItsDelaysForTheDeviceRate)
{
    // Each delay here is half its 44100 Hz length, truncated.
    const Sound::FReverb At22050(22050, 0.5f, 0.5f, 0.3f);
    EXPECT_EQ(At22050.LeftCombs[0].Buffer.size(), 558u);      // 1116 / 2
    EXPECT_EQ(At22050.RightCombs[0].Buffer.size(), 569u);     // 1139 / 2, truncated
    EXPECT_EQ(At22050.LeftAllPasses[3].Buffer.size(), 112u);  // 225 / 2
    EXPECT_EQ(At22050.RightAllPasses[0].Buffer.size(), 289u); // 579 / 2
    // At a rate of 1 Hz the comb still gets a one-slot buffer.
    const Sound::FReverb AtOneHertz(1, 0.5f, 0.5f, 0.3f);
    EXPECT_EQ(AtOneHertz.LeftCombs[7].Buffer.size(), 1u);
}

TEST(Reverb, ClampsRoomAndDampingButNotWet)
{
    // Room 2 clamps to 1, so feedback is 1 × 0.28 + 0.7 = 0.98. Damping −1 clamps to 0, and wet 3
    // is kept as given.
    const Sound::FReverb Wide(44100, 2.0f, -1.0f, 3.0f);
    EXPECT_FLOAT_EQ(Wide.Feedback, 0.98f);
    EXPECT_FLOAT_EQ(Wide.Damping, 0.0f);
    EXPECT_FLOAT_EQ(Wide.Wet, 3.0f);
    // A negative wet is raised to 0, so wet has only a lower bound.
    const Sound::FReverb Cave(44100, 0.85f, 0.6f, -0.2f);
    EXPECT_FLOAT_EQ(Cave.Feedback, 0.85f * 0.28f + 0.7f);
    EXPECT_FLOAT_EQ(Cave.Damping, 0.24f);
    EXPECT_FLOAT_EQ(Cave.Wet, 0.0f);
}

// An impulse reaches each side's output first through its shortest comb,
// then passes the four all-passes, each of which inverts a fresh input.
TEST(Reverb, FirstEchoLeavesEachSideAfterItsShortestComb)
{
    Sound::FReverb Reverb(44100, 0.5f, 0.5f, 1.0f);
    std::vector<Sound::FReverb::FStereo> Out;
    for (int Frame = 0; Frame < 1200; ++Frame)
    {
        Out.push_back(Reverb.Process(Frame == 0 ? 1.0f : 0.0f));
    }
    // The left's shortest comb is 1116 frames and the right's is 1139, so nothing comes out on
    // either side before frame 1116.
    for (int Frame = 0; Frame < 1116; ++Frame)
    {
        ASSERT_EQ(Out[Frame].Left, 0.0f) << Frame;
        ASSERT_EQ(Out[Frame].Right, 0.0f) << Frame;
    }
    // Each all-pass with an empty buffer returns −input. Four inversions cancel, so the comb's 1
    // leaves as exactly 1.
    EXPECT_FLOAT_EQ(Out[1116].Left, 1.0f);
    EXPECT_EQ(Out[1116].Right, 0.0f);
    EXPECT_FLOAT_EQ(Out[1139].Right, 1.0f);
}
} // namespace
