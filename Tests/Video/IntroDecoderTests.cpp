/*
 * Runs the intra picture decoder end to end on chunks built by the fixture encoder.
 * EncodeIntroPicture turns whole planes into a chunk, and EncodeIntroBands codes hand-written
 * block symbol lists. Decoded planes are stripped of padding and compared with the source, with
 * the encoder's reconstruction, or with samples worked by hand from escape values and the DC
 * predictor. A parameterised round-trip suite varies encoder options. A second suite maps
 * malformed or unsupported chunks to the exact error strings DecodePicture returns.
 */
#include "Support/IntroEncoder.h"
#include "Video/IntroDecoder.h"
#include "Video/IntroTables.h"
#include "Video/RunValueMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>
#include <string>

using namespace Fixture;

namespace
{
// The decoder's planes without their padding, in the encoder's layout.
std::vector<int16_t> Unpadded(const FIntroPlane& Plane)
{
    // Rows in Samples are Pitch apart and Pitch can exceed Width, so only the first Width samples
    // of each of the first Height rows are copied.
    std::vector<int16_t> Samples;
    for (uint32_t Y = 0; Y < Plane.Height; ++Y)
    {
        for (uint32_t X = 0; X < Plane.Width; ++X)
        {
            Samples.push_back(Plane.Samples[static_cast<size_t>(Y) * Plane.Pitch + X]);
        }
    }
    return Samples;
}

int32_t LargestDifference(const std::vector<int16_t>& A, const std::vector<int16_t>& B)
{
    // Only the common length of the two vectors is compared; two empty vectors give 0.
    int32_t Largest = 0;
    for (size_t Index = 0; Index < std::min(A.size(), B.size()); ++Index)
    {
        // The int16_t operands are promoted to int before subtraction, so a difference of up to
        // 65535 cannot wrap.
        Largest = std::max(Largest, std::abs(A[Index] - B[Index]));
    }
    return Largest;
}

double MeanDifference(const std::vector<int16_t>& A, const std::vector<int16_t>& B)
{
    double Sum = 0;
    for (size_t Index = 0; Index < std::min(A.size(), B.size()); ++Index)
    {
        Sum += std::abs(A[Index] - B[Index]);
    }
    // The sum covers only the common length but is divided by A's size; an empty A returns 0
    // instead of dividing by zero.
    return A.empty() ? 0 : Sum / static_cast<double>(A.size());
}

// Constant over every 8x8 luma block and every 4x4 chroma block: the codec
// carries these exactly.
FIntroPlanes BlockyPlanes(uint32_t Width, uint32_t Height)
{
    return MakeIntroPlanes(Width, Height,
                           [](uint32_t Plane, uint32_t X, uint32_t Y)
                           {
                               const uint32_t Size = Plane == 0 ? 8 : 4;
                               // Cell is the same for every sample of one 8x8 luma or 4x4 chroma
                               // block and differs between neighbouring blocks and between planes.
                               const uint32_t Cell = (X / Size) * 7 + (Y / Size) * 13 + Plane * 5;
                               // Cell * 37 % 241 lies in 0..240, so samples lie in -120..120. For
                               // example, luma block (1, 0) has Cell 7, 259 % 241 is 18, and the
                               // sample is -102.
                               return static_cast<int16_t>(static_cast<int32_t>(Cell * 37 % 241) - 120);
                           });
}

FIntroPlanes NoisyPlanes(uint32_t Width, uint32_t Height, uint32_t Seed)
{
    // The lambda below holds this generator by reference, so it is only valid while NoisyPlanes
    // runs. The noise depends on the order in which the samples are generated.
    std::mt19937 Random(Seed);
    return MakeIntroPlanes(Width, Height,
                           [&Random](uint32_t Plane, uint32_t X, uint32_t Y)
                           {
                               // This gives a ramp in -80..79 that shifts by 40 per plane; the
                               // added noise in -20..20 keeps the picture from being blocky.
                               const int32_t Smooth = static_cast<int32_t>((X * 3 + Y * 2 + Plane * 40) % 160) - 80;
                               return static_cast<int16_t>(Smooth + static_cast<int32_t>(Random() % 41) - 20);
                           });
}

std::string DecodeError(const std::vector<uint8_t>& Chunk)
{
    FIntroDecoder Decoder;
    const auto Result = Decoder.DecodePicture(Chunk);
    // Success becomes the word "success", so the message suite can compare one string for every
    // case, including unexpected success.
    return Result ? std::string("success") : Result.error();
}

// One 8x8 picture with one block per plane: Y is coded by the given
// symbols, V and U are left uncoded.
std::vector<uint8_t> SingleBlockPicture(std::vector<uint32_t> Symbols, FIntroPictureOptions Options = {})
{
    // With single-block luma macroblocks, the 8x8 picture holds exactly one luma block, and the
    // symbols below code it alone.
    Options.bLumaSingleBlockMacroblocks = true;
    std::array<FIntroBandCode, 3> Bands;
    // Pattern 1 marks the block as coded, and its symbol list follows in Blocks; pattern 0 leaves
    // a block uncoded.
    Bands[0].Patterns = {1};
    Bands[0].Blocks = {std::move(Symbols)};
    Bands[1].Patterns = {0}; // 2 x 2 chroma: one 4 x 4 macroblock
    Bands[2].Patterns = {0};
    return EncodeIntroBands(8, 8, Bands, Options);
}

constexpr uint32_t DefaultEnd = 4;     // end of block of map 8
constexpr uint32_t DefaultEscape = 11; // escape of map 8
} // namespace

TEST(IntroDecoder, BlockConstantPlanesRoundTripExactly)
{
    struct FSize
    {
        uint32_t Width, Height, ChromaWidth, ChromaHeight;
    };
    // Chroma is a quarter of the luma size, rounded up: 322 gives 81, 242 gives 61, 17 gives 5 and
    // 9 gives 3. This checks sizes that are not multiples of the block size.
    for (const FSize& Size : {FSize{320, 240, 80, 60}, FSize{322, 242, 81, 61}, FSize{8, 8, 2, 2}, FSize{17, 9, 5, 3}})
    {
        const FIntroPlanes Planes = BlockyPlanes(Size.Width, Size.Height);
        FIntroDecoder Decoder;
        const auto Result = Decoder.DecodePicture(EncodeIntroPicture(Planes));
        ASSERT_TRUE(Result) << Result.error();
        EXPECT_TRUE(Decoder.HasPicture());
        EXPECT_EQ(Decoder.GetPlane(0).Width, Size.Width);
        EXPECT_EQ(Decoder.GetPlane(0).Height, Size.Height);
        for (uint32_t Plane = 1; Plane < 3; ++Plane)
        {
            EXPECT_EQ(Decoder.GetPlane(Plane).Width, Size.ChromaWidth);
            EXPECT_EQ(Decoder.GetPlane(Plane).Height, Size.ChromaHeight);
        }
        for (uint32_t Plane = 0; Plane < 3; ++Plane)
        {
            // The planes are constant per block, so the decoded samples must equal the source
            // exactly, not just come close.
            EXPECT_EQ(Unpadded(Decoder.GetPlane(Plane)), Planes.Plane(Plane)) << Size.Width << " plane " << Plane;
        }
    }
}

TEST(IntroDecoder, PlaneLayoutFollowsTheMacroblockSize)
{
    struct FLayoutCase
    {
        bool bChromaSingleBlock;
        uint32_t ChromaMacroblockSize;
        uint32_t ChromaPitch;
    };
    // A 322 x 242 picture has 81 x 61 chroma planes, padded to 4 or 8.
    for (const FLayoutCase& Case : {FLayoutCase{true, 4, 84}, FLayoutCase{false, 8, 88}})
    {
        FIntroPictureOptions Options;
        Options.bChromaSingleBlockMacroblocks = Case.bChromaSingleBlock;
        FIntroDecoder Decoder;
        ASSERT_TRUE(Decoder.DecodePicture(EncodeIntroPicture(BlockyPlanes(322, 242), Options)));
        const FIntroPlane& Luma = Decoder.GetPlane(0);
        EXPECT_EQ(Luma.BlockSize, 8u);
        EXPECT_EQ(Luma.MacroblockSize, 16u);
        // Luma is padded to 16-sample macroblocks: 322 becomes 21 * 16 = 336, and 242 becomes 256.
        EXPECT_EQ(Luma.Pitch, 336u);
        EXPECT_EQ(Luma.PaddedHeight, 256u);
        EXPECT_EQ(Luma.Samples.size(), 336u * 256u);
        const FIntroPlane& Chroma = Decoder.GetPlane(2);
        EXPECT_EQ(Chroma.BlockSize, 4u);
        EXPECT_EQ(Chroma.MacroblockSize, Case.ChromaMacroblockSize);
        // Chroma width 81 pads to 84 with 4-sample macroblocks or to 88 with 8-sample macroblocks;
        // height 61 pads to 64 either way.
        EXPECT_EQ(Chroma.Pitch, Case.ChromaPitch);
        EXPECT_EQ(Chroma.PaddedHeight, 64u);
    }
}

struct FRoundTripCase
{
    const char* Name;
    std::function<void(FIntroPictureOptions&)> Configure;
    // Largest difference from the source planes: the noise is of ±20 at
    // every sample, which quantiser 0 keeps for chroma (steps of 1) and
    // rounds by steps up to 5 in luma.
    int32_t LumaTolerance;
    int32_t ChromaTolerance;
};

class IntroRoundTrip : public testing::TestWithParam<FRoundTripCase>
{
};

TEST_P(IntroRoundTrip, DecodesWhatTheEncoderReconstructed)
{
    FIntroPictureOptions Options;
    GetParam().Configure(Options);
    const FIntroPlanes Source = NoisyPlanes(50, 38, 7);
    FIntroPlanes Expected;
    // Expected receives the encoder's own reconstruction. The decoder must match it sample for
    // sample, whatever the quantiser lost.
    const std::vector<uint8_t> Chunk = EncodeIntroPicture(Source, Options, &Expected);
    FIntroDecoder Decoder;
    const auto Result = Decoder.DecodePicture(Chunk);
    ASSERT_TRUE(Result) << Result.error();
    for (uint32_t Plane = 0; Plane < 3; ++Plane)
    {
        const std::vector<int16_t> Decoded = Unpadded(Decoder.GetPlane(Plane));
        EXPECT_EQ(Decoded, Expected.Plane(Plane)) << "plane " << Plane;
        const int32_t Tolerance = Plane == 0 ? GetParam().LumaTolerance : GetParam().ChromaTolerance;
        EXPECT_LE(LargestDifference(Decoded, Source.Plane(Plane)), Tolerance) << "plane " << Plane;
        // The mean difference must stay within a third of the largest allowed difference, so a few
        // large errors cannot hide a general drift.
        EXPECT_LE(MeanDifference(Decoded, Source.Plane(Plane)), Tolerance / 3.0) << "plane " << Plane;
    }
}

// Each case changes one group of encoder options and keeps the same noisy 50 x 38 source. Only the
// quantiser cases widen the tolerances.
INSTANTIATE_TEST_SUITE_P(
    Options, IntroRoundTrip,
    testing::Values(FRoundTripCase{"Defaults", [](FIntroPictureOptions&) {}, 12, 2},
                    FRoundTripCase{"SingleBlockLumaMacroblocks",
                                   [](FIntroPictureOptions& O) { O.bLumaSingleBlockMacroblocks = true; }, 12, 2},
                    FRoundTripCase{"FourBlockChromaMacroblocks",
                                   [](FIntroPictureOptions& O) { O.bChromaSingleBlockMacroblocks = false; }, 12, 2},
                    FRoundTripCase{"EveryCoefficientEscaped",
                                   [](FIntroPictureOptions& O) { O.bEscapeEverything = true; }, 12, 2},
                    FRoundTripCase{"NoChecksumNoTileSize",
                                   [](FIntroPictureOptions& O)
                                   {
                                       O.bChecksums = false;
                                       for (auto& Band : O.Bands)
                                       {
                                           Band.bTileSize = false;
                                       }
                                   },
                                   12, 2},
                    FRoundTripCase{"AllHeaderExtras",
                                   [](FIntroPictureOptions& O)
                                   {
                                       // These GOP and picture flag values are combinations the
                                       // decoder accepts. The message suite shows that GOP flags
                                       // 0x40 and 0x23 are refused.
                                       O.GopFlags = 0x01 | 0x04 | 0x08 | 0x10 | 0x80;
                                       O.bGopExtensionWords = true;
                                       O.PictureFlags = 0x01 | 0x10 | 0x20 | 0x40 | 0x80;
                                       for (auto& Band : O.Bands)
                                       {
                                           Band.ExtraFlags = 0x20;
                                       }
                                   },
                                   12, 2},
                    FRoundTripCase{"StoredCodebooksAndMaps",
                                   [](FIntroPictureOptions& O)
                                   {
                                       for (uint32_t Plane = 0; Plane < 3; ++Plane)
                                       {
                                           // Luma, V and U use stored codebooks 0, 3 and 6 with
                                           // run-value maps 1, 4 and 7.
                                           O.Bands[Plane].StoredCodebook = Plane * 3;
                                           O.Bands[Plane].RunValueMap = Plane * 3 + 1;
                                       }
                                   },
                                   12, 2},
                    FRoundTripCase{"CustomCodebook",
                                   [](FIntroPictureOptions& O)
                                   {
                                       for (auto& Band : O.Bands)
                                       {
                                           Band.CustomCodebook = std::vector<uint8_t>{2, 3, 4, 5, 6, 7, 8};
                                       }
                                   },
                                   12, 2},
                    FRoundTripCase{"Corrections",
                                   [](FIntroPictureOptions& O)
                                   {
                                       for (auto& Band : O.Bands)
                                       {
                                           // Each pair exchanges two symbols of the band's map.
                                           // The pair {0, 11} involves 11, the escape of the
                                           // default map 8, so the escape itself moves.
                                           Band.Corrections = {{0, 11}, {4, 200}, {1, 2}, {3, 3}};
                                       }
                                   },
                                   12, 2},
                    FRoundTripCase{"SixtyOneCorrections",
                                   [](FIntroPictureOptions& O)
                                   {
                                       for (uint8_t Pair = 0; Pair < 61; ++Pair)
                                       {
                                           // Sixty-one corrections are still accepted; the message
                                           // suite shows that a count of 62 is refused.
                                           O.Bands[0].Corrections.push_back({Pair, static_cast<uint8_t>(255 - Pair)});
                                       }
                                   },
                                   12, 2},
                    FRoundTripCase{"CoarseQuantiser",
                                   [](FIntroPictureOptions& O)
                                   {
                                       for (auto& Band : O.Bands)
                                       {
                                           // A larger quantiser means coarser steps, so the
                                           // allowed differences grow. Quantiser 31 lies above the
                                           // scale table, as the QuantiserAbove23 test shows.
                                           Band.Quantiser = 12;
                                       }
                                   },
                                   40, 6},
                    FRoundTripCase{"QuantiserAboveTheTable",
                                   [](FIntroPictureOptions& O)
                                   {
                                       for (auto& Band : O.Bands)
                                       {
                                           Band.Quantiser = 31;
                                       }
                                   },
                                   48, 12}),
    [](const testing::TestParamInfo<FRoundTripCase>& Info) { return std::string(Info.param.Name); });

TEST(IntroDecoder, LargeTileSizesUseTheLongForm)
{
    // A 200 x 150 picture of noise needs more than 255 bytes per band.
    const FIntroPlanes Source = NoisyPlanes(200, 150, 3);
    FIntroPlanes Expected;
    const auto Chunk = EncodeIntroPicture(Source, {}, &Expected);
    // A chunk this large means at least one band is longer than 255 bytes, so the long form of the
    // tile size is written and read.
    ASSERT_GT(Chunk.size(), 3000u);
    FIntroDecoder Decoder;
    const auto Result = Decoder.DecodePicture(Chunk);
    ASSERT_TRUE(Result) << Result.error();
    EXPECT_EQ(Unpadded(Decoder.GetPlane(0)), Expected.Y);
}

TEST(IntroDecoder, EmptyChunkRepeatsThePreviousPicture)
{
    FIntroDecoder Decoder;
    const auto First = Decoder.DecodePicture({});
    // An empty chunk means "repeat the previous picture", which fails when there is none.
    ASSERT_FALSE(First);
    EXPECT_EQ(First.error(), "no picture to repeat");
    EXPECT_FALSE(Decoder.HasPicture());

    const FIntroPlanes Planes = BlockyPlanes(32, 16);
    ASSERT_TRUE(Decoder.DecodePicture(EncodeIntroPicture(Planes)));
    const std::vector<int16_t> Before = Decoder.GetPlane(0).Samples;
    // After a picture has been decoded, the empty chunk succeeds and leaves the samples unchanged.
    EXPECT_TRUE(Decoder.DecodePicture({}));
    EXPECT_EQ(Decoder.GetPlane(0).Samples, Before);
}

TEST(IntroDecoder, PlaneBuffersStayWhileTheLayoutStays)
{
    FIntroDecoder Decoder;
    ASSERT_TRUE(Decoder.DecodePicture(EncodeIntroPicture(BlockyPlanes(64, 48))));
    const int16_t* Buffer = Decoder.GetPlane(0).Samples.data();
    ASSERT_TRUE(Decoder.DecodePicture(EncodeIntroPicture(NoisyPlanes(64, 48, 1))));
    // The second picture has the same size, so the luma buffer is reused rather than reallocated.
    EXPECT_EQ(Decoder.GetPlane(0).Samples.data(), Buffer);

    const FIntroPlanes Smaller = BlockyPlanes(32, 48);
    ASSERT_TRUE(Decoder.DecodePicture(EncodeIntroPicture(Smaller)));
    EXPECT_EQ(Decoder.GetPlane(0).Width, 32u);
    // Narrowing to 32 changes the layout; the new width must decode correctly, whatever happened
    // to the buffer.
    EXPECT_EQ(Unpadded(Decoder.GetPlane(0)), Smaller.Y);
}

TEST(IntroDecoder, AFailedPictureLeavesTheDecoderUsable)
{
    FIntroDecoder Decoder;
    FIntroPictureOptions Broken;
    // Extra flag 0x01 on the V band produces "empty band", as the message suite also shows.
    Broken.Bands[1].ExtraFlags = 0x01;
    const auto Failed = Decoder.DecodePicture(EncodeIntroPicture(BlockyPlanes(16, 16), Broken));
    ASSERT_FALSE(Failed);
    EXPECT_EQ(Failed.error(), "empty band");
    // The failed picture leaves no picture behind, yet the next valid chunk decodes normally.
    EXPECT_FALSE(Decoder.HasPicture());
    const FIntroPlanes Planes = BlockyPlanes(16, 16);
    ASSERT_TRUE(Decoder.DecodePicture(EncodeIntroPicture(Planes)));
    EXPECT_EQ(Unpadded(Decoder.GetPlane(1)), Planes.V);
}

TEST(IntroDecoder, EscapeValues)
{
    // The escape's value 3 (s2 = 5) and -2 (s2 = 4) land on the DC of a
    // lone block: samples (DC + 1) >> 1.
    const std::vector<std::pair<uint32_t, int16_t>> Cases = {{5, 2}, {4, -1}, {1, 1}, {0, 0}};
    for (const auto& [Low, Sample] : Cases)
    {
        FIntroDecoder Decoder;
        const auto Result = Decoder.DecodePicture(SingleBlockPicture({DefaultEscape, 0, Low, 0, DefaultEnd}));
        ASSERT_TRUE(Result) << Result.error();
        for (uint32_t Y = 0; Y < 8; ++Y)
        {
            for (uint32_t X = 0; X < 8; ++X)
            {
                EXPECT_EQ(Decoder.GetPlane(0).Samples[Y * 8 + X], Sample) << Low;
            }
        }
    }
    // s3 carries the high bits: v = 1 | (2 << 6) = 129, value 65.
    FIntroDecoder Decoder;
    ASSERT_TRUE(Decoder.DecodePicture(SingleBlockPicture({DefaultEscape, 0, 1, 2, DefaultEnd})));
    // The value 65 gives the sample (65 + 1) >> 1 = 33.
    EXPECT_EQ(Decoder.GetPlane(0).Samples[0], 33);
}

TEST(IntroDecoder, EndOfBlockAloneKeepsThePredictor)
{
    // Three luma blocks: DC +7, nothing, DC +2. The middle one shows the
    // predictor 7 as (7 + 1) >> 1 and leaves it for the third (9 -> 5).
    FIntroPictureOptions Options;
    Options.bLumaSingleBlockMacroblocks = true;
    std::array<FIntroBandCode, 3> Bands;
    Bands[0].Patterns = {1, 1, 1};
    // Low 13 is odd, so the value is 6 + 1 = 7. Low 3 gives 1 + 1 = 2, which is added to the kept
    // predictor 7 to make 9.
    Bands[0].Blocks = {{DefaultEscape, 0, 13, 0, DefaultEnd}, {DefaultEnd}, {DefaultEscape, 0, 3, 0, DefaultEnd}};
    Bands[1].Patterns = {0, 0};
    Bands[2].Patterns = {0, 0};
    FIntroDecoder Decoder;
    const auto Result = Decoder.DecodePicture(EncodeIntroBands(24, 8, Bands, Options));
    ASSERT_TRUE(Result) << Result.error();
    const FIntroPlane& Luma = Decoder.GetPlane(0);
    EXPECT_EQ(Luma.Samples[0], 4);
    EXPECT_EQ(Luma.Samples[8], 4);
    EXPECT_EQ(Luma.Samples[16], 5);
    // Samples 0, 8 and 16 are the top-left samples of the three blocks. The bottom-right sample of
    // the third block shows that it is flat.
    EXPECT_EQ(Luma.Samples[7 * Luma.Pitch + 23], 5);
}

TEST(IntroDecoder, UncodedBlocksTakeThePredictor)
{
    // Predictor 7 from the first block; the uncoded second block is 4 too,
    // and chroma bands start their own predictor at 0.
    FIntroPictureOptions Options;
    Options.bLumaSingleBlockMacroblocks = true;
    std::array<FIntroBandCode, 3> Bands;
    Bands[0].Patterns = {1, 0};
    Bands[0].Blocks = {{DefaultEscape, 0, 13, 0, DefaultEnd}};
    Bands[1].Patterns = {0};
    Bands[2].Patterns = {0};
    FIntroDecoder Decoder;
    ASSERT_TRUE(Decoder.DecodePicture(EncodeIntroBands(16, 8, Bands, Options)));
    // Sample 15 is the last column of the uncoded second block, which shows the predictor 7 as 4.
    EXPECT_EQ(Decoder.GetPlane(0).Samples[15], 4);
    // The V plane starts from predictor 0, not from the luma DC.
    EXPECT_EQ(Decoder.GetPlane(1).Samples[0], 0);
}

TEST(IntroDecoder, QuantiserAbove23UsesTheLastScale)
{
    // A value of 2 at the last 8x8 position: step 29 with scale 60, 28 with
    // scale 57, so quantisers 23 and 31 agree and 22 differs.
    auto Decode = [](uint32_t Quantiser)
    {
        FIntroPictureOptions Options;
        Options.Bands[0].Quantiser = Quantiser;
        FIntroDecoder Decoder;
        // The escaped run 63 is stored minus one, so it lands on position 63. Low 3 is odd, giving
        // value 2 there.
        EXPECT_TRUE(Decoder.DecodePicture(SingleBlockPicture({DefaultEscape, 63, 3, 0, DefaultEnd}, Options)));
        return Decoder.GetPlane(0).Samples;
    };
    EXPECT_EQ(Decode(31), Decode(23));
    EXPECT_NE(Decode(22), Decode(23));
}

TEST(IntroDecoder, CorrectionNamingTheEscapeMovesIt)
{
    // After exchanging symbols 11 and 0 of map 8, symbol 0 is the escape.
    FIntroPictureOptions Options;
    Options.Bands[0].Corrections = {{11, 0}};
    FIntroDecoder Decoder;
    // After the swap, symbol 0 opens the escape; Low 5 gives value 3, so the sample is (3 + 1) >>
    // 1 = 2.
    const auto Result = Decoder.DecodePicture(SingleBlockPicture({0, 0, 5, 0, DefaultEnd}, Options));
    ASSERT_TRUE(Result) << Result.error();
    EXPECT_EQ(Decoder.GetPlane(0).Samples[0], 2);
}

TEST(IntroDecoder, ChecksumMessageShowsBothValues)
{
    // All-zero planes sum to 0; the stream claims 1.
    const FIntroPlanes Zero = MakeIntroPlanes(16, 16, [](uint32_t, uint32_t, uint32_t) { return int16_t{0}; });
    FIntroPictureOptions Options;
    Options.Bands[0].ChecksumError = 1;
    // Both checksums are printed as four lowercase hex digits, first the computed one and then the
    // one stored in the stream.
    EXPECT_EQ(DecodeError(EncodeIntroPicture(Zero, Options)), "band checksum 0x0000, expected 0x0001");
}

TEST(IntroDecoder, ChecksumOffByOne)
{
    FIntroPictureOptions Options;
    Options.Bands[2].ChecksumError = -1;
    const std::string Message = DecodeError(EncodeIntroPicture(NoisyPlanes(40, 40, 9), Options));
    std::smatch Match;
    ASSERT_TRUE(std::regex_match(Message, Match, std::regex("band checksum 0x([0-9a-f]{4}), expected 0x([0-9a-f]{4})")))
        << Message;
    // ChecksumError -1 makes the stored value one less than the computed one, modulo 16 bits. The
    // regex captures both values so the relation can be checked without knowing the sum.
    EXPECT_EQ((std::stoi(Match[1].str(), nullptr, 16) - 1) & 0xFFFF, std::stoi(Match[2].str(), nullptr, 16));
}

TEST(IntroDecoder, PictureSizeIsBoundedBeforeAllocating)
{
    // The constructor arguments set the largest picture this decoder accepts.
    FIntroDecoder Film(64, 48);
    EXPECT_TRUE(Film.DecodePicture(EncodeIntroPicture(BlockyPlanes(64, 48))));
    const auto Wider = Film.DecodePicture(EncodeIntroPicture(BlockyPlanes(65, 48)));
    ASSERT_FALSE(Wider);
    // The oversized picture is refused and the previous 64-wide planes are kept.
    EXPECT_EQ(Wider.error(), "picture 65x48 exceeds the limit 64x48");
    EXPECT_EQ(Film.GetPlane(0).Width, 64u);

    // Without a header size the sane maximum still holds; the header is all
    // that is read, so no planes are needed.
    std::array<FIntroBandCode, 3> Nothing;
    // A default decoder caps pictures at 2048x2048; the empty band list is never reached because
    // the header fails first.
    EXPECT_EQ(DecodeError(EncodeIntroBands(8191, 16, Nothing)), "picture 8191x16 exceeds the limit 2048x2048");
}

struct FMessageCase
{
    const char* Name;
    std::function<std::vector<uint8_t>()> Build;
    const char* Message;
};

class IntroMessage : public testing::TestWithParam<FMessageCase>
{
};

TEST_P(IntroMessage, IsProduced)
{
    // Each case builds a chunk and must fail with exactly this message; unexpected success shows
    // up as "success".
    EXPECT_EQ(DecodeError(GetParam().Build()), GetParam().Message);
}

std::vector<uint8_t> WithOptions(const std::function<void(FIntroPictureOptions&)>& Configure)
{
    FIntroPictureOptions Options;
    Configure(Options);
    // Every case starts from the same 24 x 16 blocky picture, which decodes cleanly, and changes
    // one option.
    return EncodeIntroPicture(BlockyPlanes(24, 16), Options);
}

// Cut in the middle of the luma blocks, which hold most of the bytes.
std::vector<uint8_t> CutInHalf()
{
    std::vector<uint8_t> Chunk = EncodeIntroPicture(NoisyPlanes(24, 16, 5));
    // Halving the chunk cuts it inside the luma blocks, so a block symbol reads past the end; the
    // case below expects "bad block symbol".
    Chunk.resize(Chunk.size() / 2);
    return Chunk;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntroMessage,
    testing::Values(
        FMessageCase{"StartCode", [] { return WithOptions([](auto& O) { O.StartCode = 0x1E; }); },
                     "no picture start code"},
        FMessageCase{"InterPicture", [] { return WithOptions([](auto& O) { O.PictureType = 1; }); },
                     "only intra pictures are supported"},
        FMessageCase{"GopFlags40", [] { return WithOptions([](auto& O) { O.GopFlags = 0x40; }); },
                     "unsupported GOP flags 0x40"},
        FMessageCase{"GopFlags23", [] { return WithOptions([](auto& O) { O.GopFlags = 0x23; }); },
                     "unsupported GOP flags 0x23"},
        FMessageCase{"LumaWavelets", [] { return WithOptions([](auto& O) { O.LumaLevels = 2; }); },
                     "wavelet bands are not supported"},
        FMessageCase{"ChromaWavelets", [] { return WithOptions([](auto& O) { O.ChromaLevels = 1; }); },
                     "wavelet bands are not supported"},
        FMessageCase{"SizeIndex", [] { return WithOptions([](auto& O) { O.SizeIndex = 3; }); },
                     "only an explicit picture size is supported"},
        FMessageCase{"ZeroWidth", [] { return EncodeIntroBands(0, 16, {}); }, "empty picture"},
        FMessageCase{"ZeroHeight", [] { return EncodeIntroBands(16, 0, {}); }, "empty picture"},
        FMessageCase{"ExtendedTransform", [] { return WithOptions([](auto& O) { O.ExtendedTransform = 1; }); },
                     "unsupported band layout"},
        FMessageCase{"SmallLumaBlocks", [] { return WithOptions([](auto& O) { O.bLumaSmallBlocks = true; }); },
                     "unsupported block sizes"},
        FMessageCase{"LargeChromaBlocks", [] { return WithOptions([](auto& O) { O.bChromaSmallBlocks = false; }); },
                     "unsupported block sizes"},
        FMessageCase{"EmptyBand", [] { return WithOptions([](auto& O) { O.Bands[2].ExtraFlags = 0x01; }); },
                     "empty band"},
        FMessageCase{"QuantiserChanges", [] { return WithOptions([](auto& O) { O.Bands[0].ExtraFlags = 0x04; }); },
                     "quantiser changes are not supported"},
        FMessageCase{"TooManyCorrections", [] { return WithOptions([](auto& O) { O.Bands[1].CorrectionCount = 62; }); },
                     "too many corrections"},
        FMessageCase{"BadCodebook",
                     [] { return WithOptions([](auto& O) { O.Bands[0].CustomCodebook = std::vector<uint8_t>{}; }); },
                     "bad codebook"},
        FMessageCase{"EmptyTile", [] { return WithOptions([](auto& O) { O.Bands[1].bEmptyTile = true; }); },
                     "empty tile"},
        FMessageCase{"EmptyMacroblock", [] { return WithOptions([](auto& O) { O.Bands[0].bEmptyMacroblock = true; }); },
                     "empty macroblock in an intra picture"},
        FMessageCase{"SymbolBeyond255",
                     []
                     {
                         FIntroPictureOptions Options;
                         // Two rows of width 8 make 512 symbols, so the code for 300 can be
                         // written even though symbols above 255 are refused.
                         Options.Bands[0].CustomCodebook = std::vector<uint8_t>{8, 8};
                         return SingleBlockPicture({300}, Options);
                     },
                     "bad block symbol"},
        FMessageCase{"ChunkEndsInsideABlock", [] { return CutInHalf(); }, "bad block symbol"},
        FMessageCase{"RunPastTheBlock",
                     [] {
                         // Runs are stored minus one. The first escape lands at position -1 + 61 =
                         // 60, and the second at 60 + 4 = 64, one past the last position 63.
                         return SingleBlockPicture({DefaultEscape, 60, 1, 0, DefaultEscape, 3, 1, 0, DefaultEnd});
                     },
                     "block runs past its end"},
        FMessageCase{"RunOf65",
                     [] {
                         // The stored run 64 means a run of 65, which lands on position 64, past
                         // the end of an empty block.
                         return SingleBlockPicture({DefaultEscape, 64, 1, 0, DefaultEnd});
                     },
                     "block runs past its end"},
        FMessageCase{"TileSizeDisagrees", [] { return WithOptions([](auto& O) { O.Bands[1].TileSize = 3; }); },
                     "tile size mismatch"},
        FMessageCase{"BandOverrunsTheChunk",
                     []
                     {
                         // All blocks uncoded: the macroblock bits run out past the end.
                         FIntroPictureOptions Options;
                         std::array<FIntroBandCode, 3> Bands;
                         Bands[0].Patterns.assign(32, 0);
                         Bands[1].Patterns.assign(32, 0);
                         Bands[2].Patterns.assign(32, 0);
                         std::vector<uint8_t> Chunk = EncodeIntroBands(128, 64, Bands, Options);
                         // With every block uncoded, no block symbol is read. Dropping the last
                         // four bytes shows up as a band that disagrees with its tile size, not as
                         // a bad symbol.
                         Chunk.resize(Chunk.size() - 4);
                         return Chunk;
                     },
                     "tile size mismatch"}),
    [](const testing::TestParamInfo<FMessageCase>& Info) { return std::string(Info.param.Name); });
