/*
 * Checks the conversion from decoded planes to packed pixels. Each case builds planes with the
 * fixture, encodes them with EncodeIntroPicture, decodes them with FIntroDecoder, then runs
 * ConvertIntroPicture and compares pixels with expected RGBA words. The cases cover flat colours,
 * a picture width that is not a multiple of four, and the conditions under which the conversion
 * refuses to run.
 */
#include "Support/IntroEncoder.h"
#include "Video/IntroColour.h"

#include <gtest/gtest.h>

using namespace Fixture;

namespace
{
// Puts red in the lowest byte and forces alpha to 0xFF. For example, Rgba(130, 130, 130) is
// 0xFF828282, which is the layout the converted pixels are compared in.
constexpr uint32_t Rgba(uint32_t Red, uint32_t Green, uint32_t Blue)
{
    return Red | (Green << 8) | (Blue << 16) | 0xFF000000u;
}

// Flat planes decode exactly, so the colours below are the conversion's own.
FIntroDecoder DecodeFlat(uint32_t Width, uint32_t Height, int16_t Luma, int16_t V, int16_t U)
{
    FIntroDecoder Decoder;
    const FIntroPlanes Planes = MakeIntroPlanes(Width, Height,
                                                [=](uint32_t Plane, uint32_t, uint32_t) {
                                                    // Plane 0 is luma, plane 1 takes the V value and
                                                    // plane 2 takes the U value, each the same at every
                                                    // position.
                                                    return Plane == 0 ? Luma : Plane == 1 ? V : U;
                                                });
    EXPECT_TRUE(Decoder.DecodePicture(EncodeIntroPicture(Planes)));
    return Decoder;
}
} // namespace

TEST(IntroColour, Bt601LimitedRange)
{
    struct FCase
    {
        int16_t Luma, V, U;
        uint32_t Pixel;
    };
    // Luma is stored signed around the picture value 128, so -112 is 16 and 107 is 235. V drives
    // the red side (Cr) and U drives the blue side (Cb).
    const FCase Cases[] = {
        {0, 0, 0, Rgba(130, 130, 130)},   // picture value 128
        {-112, 0, 0, Rgba(0, 0, 0)},      // 16 is black
        {107, 0, 0, Rgba(255, 255, 255)}, // 235 is white
        {0, 50, 0, Rgba(210, 90, 130)},   // Cr 50
        {0, 0, -40, Rgba(130, 146, 50)},  // Cb -40
        {0, 300, -300, Rgba(255, 77, 0)}, // samples clamp to 0..255 before use
    };
    for (const FCase& Case : Cases)
    {
        const FIntroDecoder Decoder = DecodeFlat(16, 8, Case.Luma, Case.V, Case.U);
        std::vector<uint32_t> Pixels(16 * 8);
        ASSERT_TRUE(ConvertIntroPicture(Decoder, 16, 8, Pixels));
        // The planes are flat, so the first and last pixels must both show the case's colour.
        EXPECT_EQ(Pixels[0], Case.Pixel) << Case.Luma << " " << Case.V << " " << Case.U;
        EXPECT_EQ(Pixels.back(), Case.Pixel);
    }
}

TEST(IntroColour, WidthsThatAreNoMultipleOfFourReadTheirLastChromaColumn)
{
    // 18 x 6: chroma is 5 x 2, its last column alone in a 4x4 block of its
    // own; luma column 17 reads chroma column 4.
    FIntroDecoder Decoder;
    const FIntroPlanes Planes = MakeIntroPlanes(18, 6,
                                                [](uint32_t Plane, uint32_t X, uint32_t)
                                                { return static_cast<int16_t>(Plane == 1 && X == 4 ? 50 : 0); });
    ASSERT_TRUE(Decoder.DecodePicture(EncodeIntroPicture(Planes)));
    std::vector<uint32_t> Pixels(18 * 6);
    ASSERT_TRUE(ConvertIntroPicture(Decoder, 18, 6, Pixels));
    EXPECT_EQ(Pixels[5 * 18 + 17], Rgba(210, 90, 130));
    EXPECT_EQ(Pixels[5 * 18 + 16], Rgba(210, 90, 130));
    EXPECT_EQ(Pixels[5 * 18 + 15], Rgba(130, 130, 130));
}

TEST(IntroColour, RefusesPlanesOfAnotherSizeOrAShortBuffer)
{
    const FIntroDecoder Decoder = DecodeFlat(16, 8, 0, 0, 0);
    std::vector<uint32_t> Pixels(32 * 8, 7);
    // A size that differs from the decoded planes fails before any pixel is written, so the fill
    // value 7 survives.
    EXPECT_FALSE(ConvertIntroPicture(Decoder, 32, 8, Pixels));
    EXPECT_EQ(Pixels[0], 7u);
    std::vector<uint32_t> Short(16 * 8 - 1);
    EXPECT_FALSE(ConvertIntroPicture(Decoder, 16, 8, Short));
    FIntroDecoder Empty;
    // A decoder that has never decoded a picture has nothing to convert.
    EXPECT_FALSE(ConvertIntroPicture(Empty, 16, 8, Pixels));
}
