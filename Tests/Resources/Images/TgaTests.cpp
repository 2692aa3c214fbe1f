/*
 * Tests reading TGA images, loading them as RGB555 bitmaps, and encoding an edited image in the
 * layout of an existing file. A parameterised suite crosses types 2 and 10, depths 16, 24 and 32,
 * both row orders, and images with or without runs, then reads and round-trips each. Further tests
 * pin down pixel expansion, packet handling and the limits on size and input. The encoder tests
 * check the packets it writes and the header, image ID, attribute bits and footer it copies from
 * the source file.
 */
#include "Resources/Images/Tga.h"
#include "Support/ByteConcat.h"
#include "Support/TgaBuilder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <tuple>

using Fixture::BuildTga;
using Fixture::BuildTgaHeader;
using Fixture::Concat;
using Fixture::FTgaOptions;
using Fixture::MakeTestImage;
using Fixture::QuantiseForDepth;

namespace
{
using FBytes = std::vector<uint8_t>;

// Builds a one-row image where each 0xRRGGBB colour becomes the bytes R, G, B and an alpha of 255.
FImageRgba SolidRow(std::initializer_list<uint32_t> Colours)
{
    FImageRgba Image{static_cast<uint32_t>(Colours.size()), 1, {}};
    for (uint32_t Colour : Colours)
    {
        Image.Pixels.insert(Image.Pixels.end(), {static_cast<uint8_t>(Colour >> 16), static_cast<uint8_t>(Colour >> 8),
                                                 static_cast<uint8_t>(Colour), 255});
    }
    return Image;
}

// Returns the RGBA bytes at (X, Y) in a row-major image of four bytes per pixel, with no bounds
// check.
std::tuple<uint8_t, uint8_t, uint8_t, uint8_t> PixelAt(const FImageRgba& Image, uint32_t X, uint32_t Y)
{
    const uint8_t* Rgba = &Image.Pixels[(size_t{Y} * Image.Width + X) * 4];
    return {Rgba[0], Rgba[1], Rgba[2], Rgba[3]};
}
} // namespace

// Builds names such as Type10Depth16TopDownRuns, so each combination can be picked out in test
// output.
std::string LayoutName(const testing::TestParamInfo<std::tuple<uint8_t, uint8_t, bool, bool>>& Info)
{
    const auto& [Type, Depth, bTopDown, bRuns] = Info.param;
    return fmt::format("Type{}Depth{}{}{}", Type, Depth, bTopDown ? "TopDown" : "BottomUp",
                       bRuns ? "Runs" : "Distinct");
}

// Every layout the game's files use, from a second writer.
class TgaLayouts : public testing::TestWithParam<std::tuple<uint8_t, uint8_t, bool, bool>>
{
};

// The read image is compared with QuantiseForDepth of the source, because a 16-bit file keeps only
// five bits per component.
TEST_P(TgaLayouts, ReadsBuilderFiles)
{
    const auto [Type, Depth, bTopDown, bRuns] = GetParam();
    const FImageRgba Image = MakeTestImage(5, 4, bRuns);
    const FTgaOptions Options{.Type = Type, .Depth = Depth, .bTopDown = bTopDown, .ImageId = "id"};

    const auto Read = ReadTga(BuildTga(Image, Options));

    ASSERT_TRUE(Read.has_value());
    EXPECT_EQ(Read->Width, 5u);
    EXPECT_EQ(Read->Height, 4u);
    EXPECT_EQ(Read->Pixels, QuantiseForDepth(Image, Depth).Pixels);
}

// The encoder keeps the existing file's type. A depth of 16 stays 16, while 24 and 32 are both
// written as 24.
TEST_P(TgaLayouts, EncodedImageReadsBack)
{
    const auto [Type, Depth, bTopDown, bRuns] = GetParam();
    const FImageRgba Image = MakeTestImage(7, 3, bRuns);
    const FBytes Existing = BuildTga(MakeTestImage(2, 2), {.Type = Type, .Depth = Depth, .bTopDown = bTopDown});

    const auto Encoded = EncodeTgaLikeSource(Image, Existing);
    ASSERT_TRUE(Encoded.has_value());
    EXPECT_EQ((*Encoded)[2], Type);
    EXPECT_EQ((*Encoded)[16], Depth == 16 ? 16 : 24);
    const auto Read = ReadTga(*Encoded);

    ASSERT_TRUE(Read.has_value());
    EXPECT_EQ(Read->Pixels, QuantiseForDepth(Image, Depth).Pixels);
}

// Two types, three depths and two flags give 2 x 3 x 2 x 2 = 24 layouts.
INSTANTIATE_TEST_SUITE_P(TypesDepthsOrientations, TgaLayouts,
                         testing::Combine(testing::Values<uint8_t>(2, 10), testing::Values<uint8_t>(16, 24, 32),
                                          testing::Bool(), testing::Bool()),
                         LayoutName);

// Values are read low byte first. 0x8000 comes out black with alpha 255, so the top bit is
// ignored. The results fit (v << 3) | (v >> 2): 31 gives 248 + 7 = 255 and 16 gives 128 + 4 = 132.
TEST(TgaRead, SixteenBitValuesExpandFiveBitComponents)
{
    const FBytes File = Concat(BuildTgaHeader(3, 1, {.Depth = 16, .bTopDown = true}),
                               {0xFF, 0x7F, 0x00, 0x80, 0x10, 0x42}); // 0x7FFF, 0x8000, 16/16/16
    const auto Image = ReadTga(File);

    ASSERT_TRUE(Image.has_value());
    EXPECT_EQ(PixelAt(*Image, 0, 0), std::make_tuple(255, 255, 255, 255));
    EXPECT_EQ(PixelAt(*Image, 1, 0), std::make_tuple(0, 0, 0, 255));
    EXPECT_EQ(PixelAt(*Image, 2, 0), std::make_tuple(132, 132, 132, 255));
}

// Pixels are stored blue, green, red, so 10, 20, 30 read as red 30, green 20, blue 10. The stored
// alpha of 0 comes out as 255.
TEST(TgaRead, ThirtyTwoBitAlphaIsIgnored)
{
    const FBytes File = Concat(BuildTgaHeader(1, 1, {.Depth = 32}), {10, 20, 30, 0});
    const auto Image = ReadTga(File);

    ASSERT_TRUE(Image.has_value());
    EXPECT_EQ(PixelAt(*Image, 0, 0), std::make_tuple(30, 20, 10, 255));
}

// With bit 5 clear, the first stored row is the bottom one, so it lands at y = 1.
TEST(TgaRead, DescriptorBitFiveChoosesRowOrder)
{
    const FBytes Rows = {1, 1, 1, 2, 2, 2}; // first stored row blue 1, second blue 2
    const auto BottomUp = ReadTga(Concat(BuildTgaHeader(1, 2, {.bTopDown = false}), Rows));
    const auto TopDown = ReadTga(Concat(BuildTgaHeader(1, 2, {.bTopDown = true}), Rows));

    ASSERT_TRUE(BottomUp && TopDown);
    EXPECT_EQ(std::get<2>(PixelAt(*BottomUp, 0, 0)), 2);
    EXPECT_EQ(std::get<2>(PixelAt(*BottomUp, 0, 1)), 1);
    EXPECT_EQ(std::get<2>(PixelAt(*TopDown, 0, 0)), 1);
    EXPECT_EQ(std::get<2>(PixelAt(*TopDown, 0, 1)), 2);
}

// Packet header 0x83 has the run bit 0x80 and a count of 3 + 1, so one value fills four pixels.
TEST(TgaRead, RunPacketsRepeatAndStopAtTheImageEnd)
{
    const FTgaOptions RunLength{.Type = 10, .bTopDown = true};
    const auto Four = ReadTga(Concat(BuildTgaHeader(4, 1, RunLength), {0x83, 7, 8, 9}));
    ASSERT_TRUE(Four.has_value());
    for (uint32_t X = 0; X < 4; ++X)
    {
        EXPECT_EQ(PixelAt(*Four, X, 0), std::make_tuple(9, 8, 7, 255));
    }

    // A run of five with three pixels missing fills them; the byte after it
    // is not read as another packet.
    const auto Cut = ReadTga(Concat(BuildTgaHeader(3, 1, RunLength), {0x84, 7, 8, 9, 0xFF}));
    ASSERT_TRUE(Cut.has_value());
    EXPECT_EQ(PixelAt(*Cut, 2, 0), std::make_tuple(9, 8, 7, 255));
}

// Packet 0x03 is raw with four values. It fills row 0 and carries on into row 1 without a new
// header.
TEST(TgaRead, PacketsRunAcrossRowEnds)
{
    // One raw packet of four values over two rows of two.
    const FBytes Data = {0x03, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
    const auto Image = ReadTga(Concat(BuildTgaHeader(2, 2, {.Type = 10, .bTopDown = true}), Data));

    ASSERT_TRUE(Image.has_value());
    EXPECT_EQ(std::get<2>(PixelAt(*Image, 0, 1)), 3);
    EXPECT_EQ(std::get<2>(PixelAt(*Image, 1, 1)), 4);
}

// Each file is broken in one way: too short, colour mapped, an unsupported type or depth, a side
// of 0 or 4097, or pixel data or packets cut short. The last case pairs the largest size with far
// too few bytes.
TEST(TgaRead, RefusesMalformedFiles)
{
    const FBytes Pixel = {1, 2, 3};
    const auto WithPixel = [&](FBytes Header) { return Concat(std::move(Header), Pixel); };
    FBytes ColourMapped = WithPixel(BuildTgaHeader(1, 1));
    ColourMapped[1] = 1;
    FBytes IdPastEnd = BuildTgaHeader(1, 1);
    IdPastEnd[0] = 200;
    FBytes HeaderCut = WithPixel(BuildTgaHeader(1, 1));
    HeaderCut.resize(17);

    const std::vector<std::pair<std::string, FBytes>> Cases = {
        {"empty", {}},
        {"17 bytes", HeaderCut},
        {"colour map", ColourMapped},
        {"type 1", WithPixel(BuildTgaHeader(1, 1, {.Type = 1}))},
        {"type 3", WithPixel(BuildTgaHeader(1, 1, {.Type = 3}))},
        {"depth 8", WithPixel(BuildTgaHeader(1, 1, {.Depth = 8}))},
        {"depth 15", WithPixel(BuildTgaHeader(1, 1, {.Depth = 15}))},
        {"depth 40", Concat(BuildTgaHeader(1, 1, {.Depth = 40}), {1, 2, 3, 4, 5})},
        {"width 0", WithPixel(BuildTgaHeader(0, 1))},
        {"width 4097", Concat(BuildTgaHeader(4097, 1), FBytes(4097 * 3))},
        {"height 0", WithPixel(BuildTgaHeader(1, 0))},
        {"image ID past the end", IdPastEnd},
        {"type 2 one byte short", Concat(BuildTgaHeader(2, 1), {1, 2, 3, 4, 5})},
        {"packet header missing", Concat(BuildTgaHeader(2, 1, {.Type = 10}), {0x80, 1, 2, 3})},
        {"run value cut", Concat(BuildTgaHeader(2, 1, {.Type = 10}), {0x81, 1, 2})},
        {"raw packet cut", Concat(BuildTgaHeader(2, 1, {.Type = 10}), {0x01, 1, 2, 3, 4, 5})},
        {"largest picture, few bytes", Concat(BuildTgaHeader(4096, 4096, {.Type = 10}), FBytes(4000, 0xFF))},
    };
    for (const auto& [Name, File] : Cases)
    {
        EXPECT_FALSE(ReadTga(File).has_value()) << Name;
    }
}

// A side of 4096 is accepted, with exactly the pixel bytes needed at depth 24 and 16.
TEST(TgaRead, AcceptsTheLargestSide)
{
    EXPECT_TRUE(ReadTga(Concat(BuildTgaHeader(4096, 1), FBytes(4096 * 3))).has_value());
    EXPECT_TRUE(ReadTga(Concat(BuildTgaHeader(1, 4096, {.Depth = 16}), FBytes(4096 * 2))).has_value());
}

// Each component keeps its top five bits. The first pixel, blue 255, green 0, red 8, packs as red
// 1 and blue 31. The second, blue 7, green 248, red 128, packs as red 16 and green 31. The key
// colour is always 0xFFFF and the position is 0, 0.
TEST(TgaLoadBitmap, PacksPixelsAsRgb555WithoutKeyOrOffsets)
{
    const FBytes File = Concat(BuildTgaHeader(2, 1, {.bTopDown = true}), {0xFF, 0x00, 0x08, 0x07, 0xF8, 0x80});
    const auto Bitmap = LoadTgaBitmap(File);

    ASSERT_TRUE(Bitmap.has_value());
    EXPECT_EQ(Bitmap->Width, 2u);
    EXPECT_EQ(Bitmap->Height, 1u);
    EXPECT_EQ(Bitmap->X, 0);
    EXPECT_EQ(Bitmap->Y, 0);
    EXPECT_EQ(Bitmap->KeyColour, 0xFFFF);
    EXPECT_EQ(Bitmap->Pixels, (std::vector<uint16_t>{(1 << 10) | 0x1F, (16 << 10) | (31 << 5)}));
    // A header with no pixel data is refused.
    EXPECT_FALSE(LoadTgaBitmap(BuildTgaHeader(2, 1)).has_value());
}

// Header 0x82 repeats P three times, 0x00 is a raw packet of Q alone, and 0x81 repeats R twice. A
// row of three distinct colours becomes one raw packet, 0x02, of three values.
TEST(TgaEncode, PacksEachRowIntoRunsAndRawPackets)
{
    const uint32_t P = 0x102030, Q = 0x405060, R = 0x708090;
    const FBytes Existing = BuildTgaHeader(1, 1, {.Type = 10, .bTopDown = true});
    const FBytes PV = {0x30, 0x20, 0x10}, QV = {0x60, 0x50, 0x40}, RV = {0x90, 0x80, 0x70};

    const auto Runs = EncodeTgaLikeSource(SolidRow({P, P, P, Q, R, R}), Existing);
    const auto Raw = EncodeTgaLikeSource(SolidRow({P, Q, R}), Existing);

    ASSERT_TRUE(Runs && Raw);
    EXPECT_EQ(FBytes(Runs->begin() + 18, Runs->end()),
              Concat(Concat(Concat({0x82}, PV), Concat({0x00}, QV)), Concat({0x81}, RV)));
    EXPECT_EQ(FBytes(Raw->begin() + 18, Raw->end()), Concat(Concat(Concat({0x02}, PV), QV), RV));
}

// A packet holds at most 128 values. Each 130-pixel row of black 16-bit values is written as a run
// of 128 (0xFF) and a run of 2 (0x81), and each row starts its own packets.
TEST(TgaEncode, PacketsHoldAtMost128ValuesAndNeverCrossRows)
{
    const FBytes Existing = BuildTgaHeader(1, 1, {.Type = 10, .Depth = 16, .bTopDown = true});
    FImageRgba Equal{130, 2, FBytes(130 * 2 * 4, 0)};
    const auto Encoded = EncodeTgaLikeSource(Equal, Existing);

    ASSERT_TRUE(Encoded.has_value());
    const FBytes Row = {0xFF, 0, 0, 0x81, 0, 0};
    EXPECT_EQ(FBytes(Encoded->begin() + 18, Encoded->end()), Concat(Row, Row));

    // 130 distinct pixels need a raw packet of 128 (0x7F) and one of 2 (0x01), so the size is the
    // 18-byte header, two packet bytes and 130 x 3 value bytes.
    const FImageRgba Distinct = MakeTestImage(130, 1);
    const auto RawEncoded = EncodeTgaLikeSource(Distinct, BuildTgaHeader(1, 1, {.Type = 10}));
    ASSERT_TRUE(RawEncoded.has_value());
    EXPECT_EQ((*RawEncoded)[18], 0x7F);
    EXPECT_EQ((*RawEncoded)[18 + 1 + 128 * 3], 0x01);
    EXPECT_EQ(RawEncoded->size(), 18u + 2 + 130 * 3);
}

// Uncompressed files read and encoded against themselves must come back unchanged, keeping the
// image ID, origins, extra descriptor bits, attribute bits and footer.
TEST(TgaEncode, UnchangedUncompressedFilesComeBackByteForByte)
{
    const std::vector<FTgaOptions> Layouts = {
        {.Depth = 24, .bTopDown = false},
        {.Depth = 24, .bTopDown = true, .ImageId = "slide 3", .XOrigin = 17, .YOrigin = 640, .DescriptorExtra = 8},
        {.Depth = 16, .bTopDown = false, .bAttribute = true},
        {.Depth = 16, .bTopDown = false, .bAttribute = false, .bFooter = true},
        {.Depth = 24, .bTopDown = false, .ImageId = "x", .bFooter = true},
    };
    for (const FTgaOptions& Options : Layouts)
    {
        const FBytes File = BuildTga(MakeTestImage(6, 5), Options);
        const auto Image = ReadTga(File);
        ASSERT_TRUE(Image.has_value());
        const auto Encoded = EncodeTgaLikeSource(*Image, File);
        ASSERT_TRUE(Encoded.has_value());
        EXPECT_EQ(*Encoded, File) << fmt::format("depth {} id '{}' footer {}", Options.Depth, Options.ImageId,
                                                 Options.bFooter);
    }
}

// A 32-bit source gives the same bytes as a 24-bit file built from the new image.
TEST(TgaEncode, ThirtyTwoBitSourcesAreWrittenWithTwentyFourBits)
{
    const FBytes Existing = BuildTga(MakeTestImage(2, 2), {.Depth = 32, .bTopDown = true});
    const FImageRgba Image = MakeTestImage(3, 2);
    const auto Encoded = EncodeTgaLikeSource(Image, Existing);

    ASSERT_TRUE(Encoded.has_value());
    EXPECT_EQ(*Encoded, BuildTga(Image, {.Depth = 24, .bTopDown = true}));
}

// The attribute bit is taken from the high byte of the source's first stored value and given to
// every written value.
TEST(TgaEncode, SixteenBitAttributeComesFromTheFirstStoredValue)
{
    const FImageRgba Image = MakeTestImage(2, 1);
    for (bool bAttribute : {false, true})
    {
        const FBytes Existing = BuildTga(MakeTestImage(1, 1), {.Depth = 16, .ImageId = "ab", .bAttribute = bAttribute});
        const auto Encoded = EncodeTgaLikeSource(Image, Existing);
        ASSERT_TRUE(Encoded.has_value());
        EXPECT_EQ(*Encoded, BuildTga(Image, {.Depth = 16, .ImageId = "ab", .bAttribute = bAttribute}));
    }
    // A file that ends before the first value's high byte has no attribute.
    const auto Short = EncodeTgaLikeSource(Image, Concat(BuildTgaHeader(1, 1, {.Depth = 16}), {0xFF}));
    ASSERT_TRUE(Short.has_value());
    EXPECT_EQ(*Short, BuildTga(Image, {.Depth = 16}));
}

// A footer whose extension offset is set is dropped, so the result equals a file built with no
// footer.
TEST(TgaEncode, FooterIsCopiedOnlyWithoutExtensionArea)
{
    const FImageRgba Image = MakeTestImage(2, 2);
    const FBytes Plain = BuildTga(Image, {.bFooter = true});
    const FBytes Extended = BuildTga(Image, {.bFooter = true, .ExtensionOffset = 30});

    const auto FromPlain = EncodeTgaLikeSource(Image, Plain);
    const auto FromExtended = EncodeTgaLikeSource(Image, Extended);

    ASSERT_TRUE(FromPlain && FromExtended);
    EXPECT_EQ(*FromPlain, Plain);
    EXPECT_EQ(*FromExtended, BuildTga(Image));
}

// A source under 18 bytes, an image ID past the end, too few pixel bytes, and a width of 0 or 4097
// are all refused. A width of 4096 is still accepted.
TEST(TgaEncode, RefusesBadImagesAndShortSources)
{
    const FBytes Existing = BuildTga(MakeTestImage(1, 1));
    FBytes IdPastEnd = BuildTgaHeader(1, 1);
    IdPastEnd[0] = 5;
    FImageRgba Short = MakeTestImage(2, 2);
    Short.Pixels.pop_back();

    EXPECT_FALSE(EncodeTgaLikeSource(MakeTestImage(1, 1), FBytes(17)).has_value());
    EXPECT_FALSE(EncodeTgaLikeSource(MakeTestImage(1, 1), IdPastEnd).has_value());
    EXPECT_FALSE(EncodeTgaLikeSource(Short, Existing).has_value());
    EXPECT_FALSE(EncodeTgaLikeSource(FImageRgba{0, 1, {}}, Existing).has_value());
    EXPECT_FALSE(EncodeTgaLikeSource(FImageRgba{4097, 1, FBytes(4097 * 4)}, Existing).has_value());
    EXPECT_TRUE(EncodeTgaLikeSource(FImageRgba{4096, 1, FBytes(4096 * 4)}, Existing).has_value());
}
