/*
 * Checks how MakeSoundSource reads a channel range and a priority from text, and how VolumeAt,
 * LowPassAt and PanAt judge a source against the one process-wide listener. Those three read the
 * listener when they are called, so the fixture places it before each test and puts it back at the
 * origin afterwards.
 */
#include "Sound/Positional/SoundSource.h"

#include <gtest/gtest.h>

namespace
{
// One row of the parsing table: the range and priority texts, and the channel mask and priority
// they should give.
struct FRangeCase
{
    const char* Range;
    const char* Priority;
    uint32_t Mask;
    uint32_t ExpectedPriority;
};

class MakeSoundSourceTest : public testing::TestWithParam<FRangeCase>
{
};

TEST_P(MakeSoundSourceTest, ReadsTheClassTexts)
{
    const FSoundSource Source = MakeSoundSource(1.0f, 2.0f, 3.0f, GetParam().Range, GetParam().Priority);
    // Channel n sets bit n-1, and the two ends are clamped to 1..16 and may come in either order,
    // so "20,30" gives only 0x8000. Without two numbers split by a comma the mask is 0, but text
    // after the second number is ignored: "7 ,9 trailing" gives channels 7 to 9, 0x1C0.
    EXPECT_EQ(Source.ChannelMask, GetParam().Mask) << GetParam().Range;
    // The priority is the leading number clamped to 0..255: "300" gives 255, "-3" gives 0, "12abc"
    // gives 12 and text with no number gives 0.
    EXPECT_EQ(Source.Priority, GetParam().ExpectedPriority) << GetParam().Priority;
    EXPECT_EQ(Source.X, 1.0f);
    EXPECT_EQ(Source.Y, 2.0f);
    EXPECT_EQ(Source.Z, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Texts, MakeSoundSourceTest,
                         testing::Values(FRangeCase{"6,16", "127", 0xFFE0, 127}, FRangeCase{"16 , 6", "10", 0xFFE0, 10},
                                         FRangeCase{"  6  ,16", "", 0xFFE0, 0}, FRangeCase{"0,20", "300", 0xFFFF, 255},
                                         FRangeCase{"8,8", "-3", 0x80, 0}, FRangeCase{"-5,1", "+7", 0x1, 7},
                                         FRangeCase{"20,30", "12abc", 0x8000, 12}, FRangeCase{"6", "abc", 0, 0},
                                         FRangeCase{"", "  42", 0, 42},
                                         FRangeCase{"6;16", "99999999999999999999", 0, 255},
                                         FRangeCase{"6,", "1", 0, 1}, FRangeCase{"a,6", "1", 0, 1},
                                         FRangeCase{"7 ,9 trailing", "1", 0x1C0, 1}));

// The listener is process-wide: every test here puts it where it wants.
class SoundSourceTest : public testing::Test
{
protected:
    void SetUp() override { SetListenerPosition(100.0f, 200.0f, 10.0f); }
    void TearDown() override { SetListenerPosition(0.0f, 0.0f, 0.0f); }

    static FSoundSource At(float Dx, float Dy, float Dz)
    {
        // Offsets are from the listener placed in SetUp; the mask 0xFFE0 covers channels 6 to 16.
        return FSoundSource{100.0f + Dx, 200.0f + Dy, 10.0f + Dz, 0xFFE0, 100};
    }
};

struct FDistanceCase
{
    float Dx;
    float Dy;
    float Dz;
    int32_t Volume;
    float LowPass;
};

class SoundSourceDistanceTest : public SoundSourceTest, public testing::WithParamInterface<FDistanceCase>
{
};

TEST_P(SoundSourceDistanceTest, FadesAndMufflesWithTheLargestAxisDistance)
{
    const FDistanceCase& Case = GetParam();
    const FSoundSource Source = At(Case.Dx, Case.Dy, Case.Dz);
    // Distance is the largest gap on any one axis, so (300, -300, 0) stays at full volume though
    // it is about 424 away in a straight line. Past 400, volume and low-pass ramp linearly until
    // 800: a gap of 700 is 300 into that 400-wide ramp, hence a low-pass of 0.75.
    EXPECT_EQ(Source.VolumeAt(32767), Case.Volume);
    EXPECT_FLOAT_EQ(Source.LowPassAt(), Case.LowPass);
}

INSTANTIATE_TEST_SUITE_P(Distances, SoundSourceDistanceTest,
                         testing::Values(FDistanceCase{0, 0, 0, 32767, 0.0f}, FDistanceCase{400, 0, 0, 32767, 0.0f},
                                         FDistanceCase{0, -400, 0, 32767, 0.0f},
                                         FDistanceCase{300, -300, 0, 32767, 0.0f},
                                         FDistanceCase{-600, 0, 0, 16383, 0.5f}, // 200 x 32767 / 400
                                         FDistanceCase{0, 0, 600, 16383, 0.5f},
                                         FDistanceCase{500, 700, 100, 8191, 0.75f}, // 100 x 32767 / 400
                                         FDistanceCase{800, 0, 0, 0, 1.0f}, FDistanceCase{0, 5000, 0, 0, 1.0f}));

TEST_F(SoundSourceTest, PansByTheRightwardShareOfTheDistance)
{
    EXPECT_EQ(At(0, 0, 0).PanAt(), 0);
    // 0.8 x 32767 x 160 / sqrt(2 x 25600), truncated.
    EXPECT_EQ(At(160, 0, 0).PanAt(), 18535);
    // Truncation is towards zero, so the mirrored source gives exactly the negated pan.
    EXPECT_EQ(At(-160, 0, 0).PanAt(), -18535);
    // Straight above or below the listener is centred.
    EXPECT_EQ(At(0, 300, 0).PanAt(), 0);
    // Far to one side approaches but never reaches 0.8 of full scale.
    EXPECT_EQ(At(100000, 0, 0).PanAt(), 26213);
}

TEST_F(SoundSourceTest, ListenerMovesTheRules)
{
    const FSoundSource Source = At(0, 0, 0);
    // The source stays where it is while the listener moves 600 along x, which leaves the source
    // 600 to its left: volume 1000 x 200 / 400 = 500 and a negative pan.
    SetListenerPosition(100.0f + 600.0f, 200.0f, 10.0f);
    EXPECT_EQ(Source.VolumeAt(1000), 500);
    EXPECT_LT(Source.PanAt(), 0);
}
} // namespace
