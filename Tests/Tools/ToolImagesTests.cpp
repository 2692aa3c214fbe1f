/*
 * Tests the image helpers. They cut RGBA pictures into 16-bit key-coloured bitmaps, widen bitmaps
 * back, blit with clipping and mirroring, and place mirrored frames. They also encode and decode
 * PNGs and rebuild TGAs from edited PNGs. MakeImage and MakeTexturedImage build the inputs, and
 * round trips check that one conversion undoes the other. ShowsBitmapAsCut is checked against a
 * real crop of a blitted cell. The outside checks run a Python script and ImageMagick through
 * Fixture::RunCommand, and the ImageMagick tests skip when convert is missing.
 */
#include "Resources/Images/Tga.h"
#include "Tools/ToolFiles.h"
#include "Tools/ToolImages.h"

#include "Support/ExternalClient.h"
#include "Support/PngBuilder.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Given pixels are used as they are, with no size check, which lets tests build short pictures.
// Generated red and green are truncated to 8 bits, so columns past 255 repeat the colours of
// columns 0 upward.
FImageRgba MakeImage(uint32_t Width, uint32_t Height, std::vector<uint8_t> Pixels = {})
{
    FImageRgba Image;
    Image.Width = Width;
    Image.Height = Height;
    Image.Pixels = std::move(Pixels);
    if (Image.Pixels.empty())
    {
        // Every pixel distinct: R = column, G = row, B = 7, A = 255.
        for (uint32_t Y = 0; Y < Height; ++Y)
        {
            for (uint32_t X = 0; X < Width; ++X)
            {
                Image.Pixels.insert(Image.Pixels.end(), {uint8_t(X), uint8_t(Y), 7, 255});
            }
        }
    }
    return Image;
}

// A picture with gradients, noise-like texture and transparency, so that the
// encoder uses several row filters.
FImageRgba MakeTexturedImage(uint32_t Width, uint32_t Height)
{
    FImageRgba Image = MakeImage(Width, Height);
    // A fixed seed gives the same picture on every run, so encoded bytes can be compared between
    // runs.
    uint32_t State = 12345;
    for (size_t I = 0; I < Image.Pixels.size(); ++I)
    {
        // The unsigned 32-bit arithmetic wraps modulo 2^32, which is well defined.
        State = State * 1103515245 + 12345;
        // I / (Width * 4) is the row. Rows 1, 4, 7 and so on get pseudo-random bytes in every
        // channel, alpha included. In the other rows, every fifth pixel becomes fully transparent.
        if (I / (Width * 4) % 3 == 1)
        {
            Image.Pixels[I] = static_cast<uint8_t>(State >> 16);
        }
        else if (I % 4 == 3)
        {
            Image.Pixels[I] = static_cast<uint8_t>(I / 4 % 5 == 0 ? 0 : 255);
        }
    }
    return Image;
}

// Returns a view of the vector without copying. When it is given a temporary, the temporary lives
// until the end of the full expression, so the span stays valid for the call it is passed to.
std::span<const uint8_t> ToSpan(const std::vector<uint8_t>& Bytes)
{
    return Bytes;
}

std::string ClientScript(const char* Name)
{
    // TALOX_SOURCE_DIR must be defined by the build for this to compile.
    return std::string(TALOX_SOURCE_DIR) + "/Tests/Tools/Clients/" + Name;
}

bool HasImageMagick()
{
    // Succeeds only when convert runs and its version text names ImageMagick; its error output is
    // discarded.
    return Fixture::RunCommand("convert -version 2>/dev/null | grep -q ImageMagick") == 0;
}
} // namespace

TEST(CropToBitmap, KeepsOpaquePixelsOffTheKeyColour)
{
    // The first pixel, (255, 0, 255), shifts right by 3 to 31, 0, 31 = 0x7C1F, which is the key,
    // so it is moved one step to 0x7C1E. Alpha 127 counts as transparent and gives the key. Alpha
    // 128 counts as opaque: (8, 16, 24) gives 1, 2, 3.
    const FImageRgba Image = MakeImage(3, 1, {255, 0, 255, 255, 255, 0, 255, 127, 8, 16, 24, 128});
    const auto Bitmap = CropToBitmap(Image, 0, 0, 3, 1, 0x7C1F);
    ASSERT_TRUE(Bitmap);
    EXPECT_EQ(Bitmap->Pixels, (std::vector<uint16_t>{0x7C1E, 0x7C1F, (1 << 10) | (2 << 5) | 3}));
    EXPECT_EQ(Bitmap->KeyColour, 0x7C1F);
    EXPECT_EQ(Bitmap->X, 0);
    EXPECT_EQ(Bitmap->Y, 0);

    // With 0xFFFF as the key, no opaque 15-bit colour can clash, so the first pixel stays 0x7C1F.
    const auto NoKey = CropToBitmap(Image, 0, 0, 3, 1, 0xFFFF);
    ASSERT_TRUE(NoKey);
    EXPECT_EQ(NoKey->Pixels, (std::vector<uint16_t>{0x7C1F, 0xFFFF, (1 << 10) | (2 << 5) | 3}));
}

// Wide rows are converted several pixels at a time: every pixel must come out
// as it does when cut alone, whatever its alpha and the key colour.
TEST(CropToBitmap, WideRowsKeepEveryPixelAsACutOfItsOwn)
{
    FImageRgba Image = MakeTexturedImage(29, 3);
    // Neighbouring pixels cycle through the alphas on both sides of the 127/128 threshold.
    const uint8_t Alphas[] = {0, 127, 128, 255};
    for (size_t Pixel = 0; Pixel < 29 * 3; ++Pixel)
    {
        Image.Pixels[Pixel * 4 + 3] = Alphas[Pixel % 4];
    }
    // Pixels that land on the key colours below once cut.
    Image.Pixels[4 * 9 + 0] = 0xFF, Image.Pixels[4 * 9 + 1] = 0x00, Image.Pixels[4 * 9 + 2] = 0xFF;
    // Black cuts to 0x0000, so with that key this pixel must be moved off the key too.
    Image.Pixels[4 * 11 + 0] = 0x00, Image.Pixels[4 * 11 + 1] = 0x00, Image.Pixels[4 * 11 + 2] = 0x00;
    for (const uint16_t Key : {uint16_t(0x7C1F), uint16_t(0x0000), uint16_t(0xFFFF)})
    {
        // Starting at column 1 with width 28 means the wide cut does not start at the picture's
        // first pixel.
        const auto Wide = CropToBitmap(Image, 1, 0, 28, 3, Key);
        ASSERT_TRUE(Wide);
        for (uint32_t Row = 0; Row < 3; ++Row)
        {
            for (uint32_t Column = 0; Column < 28; ++Column)
            {
                const auto Alone = CropToBitmap(Image, Column + 1, Row, 1, 1, Key);
                ASSERT_TRUE(Alone);
                EXPECT_EQ(Wide->Pixels[Row * 28 + Column], Alone->Pixels[0])
                    << "key " << Key << " at " << Column + 1 << "," << Row;
            }
        }
    }
}

TEST(CropToBitmap, CutsTheRectangleOrRefusesOneOutside)
{
    const FImageRgba Image = MakeImage(4, 3);
    // Red, green and blue all stay below 8 in this corner, so every cut word is 0, as the next
    // comment shows.
    const auto Inner = CropToBitmap(Image, 1, 1, 2, 2, 0xFFFF);
    ASSERT_TRUE(Inner);
    EXPECT_EQ(Inner->Width, 2u);
    EXPECT_EQ(Inner->Height, 2u);
    // R = column 1 and 2 (>> 3 gives 0), G = rows 1..2 (>> 3 gives 0), B = 7 >> 3 = 0.
    EXPECT_EQ(Inner->Pixels, std::vector<uint16_t>(4, 0));

    EXPECT_FALSE(CropToBitmap(Image, 0, 0, 5, 3, 0xFFFF)) << "one pixel wider than the picture";
    EXPECT_FALSE(CropToBitmap(Image, 0, 1, 4, 3, 0xFFFF));
    // A start past the width is refused even when the width to cut is zero.
    EXPECT_FALSE(CropToBitmap(Image, 5, 0, 0, 1, 0xFFFF));
    // X + Width would wrap in 32 bits, so the bounds check must not trust the sum.
    EXPECT_FALSE(CropToBitmap(Image, 0xFFFFFFFF, 0, 2, 1, 0xFFFF)) << "no wrap-around";
    // X equal to the width and Y equal to the height are allowed when nothing is cut.
    const auto Empty = CropToBitmap(Image, 4, 3, 0, 0, 0xFFFF);
    ASSERT_TRUE(Empty) << "an empty rectangle on the far corner still fits";
    EXPECT_TRUE(Empty->Pixels.empty());

    FImageRgba Short = Image;
    // Eight bytes hold only two of the twelve pixels the size claims.
    Short.Pixels.resize(8);
    EXPECT_FALSE(CropToBitmap(Short, 0, 0, 4, 3, 0xFFFF)) << "pixels missing from the picture";
}

TEST(BitmapToRgba, WidensChannelsAndClearsTheKeyColour)
{
    FBitmap Bitmap;
    Bitmap.Width = 3;
    Bitmap.Height = 2;
    Bitmap.KeyColour = 0x7C1F;
    // Five words for a 3 x 2 bitmap. 0x7FFF widens to white and 0x0421 (1, 1, 1) widens to 8 in
    // each channel. The key becomes transparent black, and 0xFFFF is white because bit 15 is
    // ignored. 0x001F is pure blue.
    Bitmap.Pixels = {0x7FFF, 0x0421, 0x7C1F, 0xFFFF, 0x001F};
    const FImageRgba Image = BitmapToRgba(Bitmap);
    ASSERT_EQ(Image.Width, 3u);
    ASSERT_EQ(Image.Height, 2u);
    const std::vector<uint8_t> Expected = {255, 255, 255, 255, 8, 8, 8,   255, 0, 0, 0, 0,
                                           255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    EXPECT_EQ(Image.Pixels, Expected) << "bit 15 ignored; the missing sixth pixel stays transparent";
}

TEST(BitmapToRgba, CropGivesBackEveryWordAndTheKey)
{
    // Each key is tried, including 0x0000 and 0xFFFF, which are also colours or out of the 15-bit
    // range.
    for (const uint16_t Key : {uint16_t(0x7C1F), uint16_t(0x0000), uint16_t(0xFFFF)})
    {
        FBitmap Bitmap;
        Bitmap.Width = 256;
        Bitmap.Height = 129;
        Bitmap.KeyColour = Key;
        // All 0x8000 15-bit words fill exactly 128 rows of 256. The last row, made of the key,
        // gives the height of 129.
        for (uint32_t Word = 0; Word < 0x8000; ++Word)
        {
            Bitmap.Pixels.push_back(static_cast<uint16_t>(Word));
        }
        Bitmap.Pixels.insert(Bitmap.Pixels.end(), 256, Key);
        const auto Back = CropToBitmap(BitmapToRgba(Bitmap), 0, 0, 256, 129, Key);
        ASSERT_TRUE(Back);
        EXPECT_EQ(Back->Pixels, Bitmap.Pixels) << "key " << Key;
    }
}

// The unedited-cell check must agree with cutting the RGBA picture the export
// drew, for every place, mirror and clip, words with the top bit set, words
// that move off the key colour, and bitmaps with fewer pixels than their size.
TEST(ShowsBitmapAsCut, AgreesWithCuttingTheDrawnPicture)
{
    const uint16_t Key = 0x7C1F;
    FBitmap Bitmap;
    Bitmap.Width = 3;
    Bitmap.Height = 2;
    Bitmap.KeyColour = Key;
    // The words include one with the top bit set over the key's low bits (0xFC1F), one just off
    // the key (0x7C1E) and one top-bit word with colour (0x8421).
    Bitmap.Pixels = {0x0001, Key, 0xFC1F, 0x7C1E, 0x8421, 0x1234};
    FBitmap Short = Bitmap;
    // Short keeps four of its six words, so the last two draw as transparent.
    Short.Pixels.resize(4);
    struct FPlace
    {
        uint64_t X;
        uint64_t Y;
    };
    // The places are inside the cell, clipped at its edges, fully off it, and at 2^32, which does
    // not fit BlitRgba's 32-bit coordinates. In that last case the cell stays blank while
    // ShowsBitmapAsCut still gets the 64-bit place.
    const FPlace Places[] = {{0, 0}, {1, 1}, {3, 2}, {4, 0}, {0, 3}, {5, 5}, {uint64_t{1} << 32, 0}};
    for (const FBitmap* Drawn : {&Bitmap, &Short})
    {
        for (const FPlace Place : Places)
        {
            for (const int Mirror : {0, 1, 2, 3})
            {
                const bool bMirrorX = (Mirror & 1) != 0;
                const bool bMirrorY = (Mirror & 2) != 0;
                // A fully transparent 5 x 4 cell, so everything not drawn cuts to the key.
                FImageRgba Cell = MakeImage(5, 4, std::vector<uint8_t>(5 * 4 * 4, 0));
                if (Place.X <= UINT32_MAX && Place.Y <= UINT32_MAX)
                {
                    BlitRgba(Cell, BitmapToRgba(*Drawn), static_cast<uint32_t>(Place.X), static_cast<uint32_t>(Place.Y),
                             bMirrorX, bMirrorY);
                }
                // A crop of the whole cell always fits, so value() cannot throw here.
                FBitmap Cut = CropToBitmap(Cell, 0, 0, 5, 4, Key).value();
                const std::string Case = std::to_string(Drawn->Pixels.size()) + " pixels at " +
                                         std::to_string(Place.X) + "," + std::to_string(Place.Y) + " mirror " +
                                         std::to_string(Mirror);
                EXPECT_TRUE(ShowsBitmapAsCut(Cut, *Drawn, Place.X, Place.Y, bMirrorX, bMirrorY)) << Case;
                for (size_t Index = 0; Index < Cut.Pixels.size(); ++Index)
                {
                    FBitmap Edited = Cut;
                    // Bit 10 is the lowest red bit. Flipping it in any single cut word must make
                    // the check fail.
                    Edited.Pixels[Index] ^= 0x0400;
                    EXPECT_FALSE(ShowsBitmapAsCut(Edited, *Drawn, Place.X, Place.Y, bMirrorX, bMirrorY))
                        << Case << ", pixel " << Index << " edited";
                }
            }
        }
    }
}

TEST(BlitRgba, CopiesClippedAndMirrored)
{
    const FImageRgba Source = MakeImage(4, 4);
    struct FCase
    {
        bool bMirrorX;
        bool bMirrorY;
        std::vector<uint8_t> FirstRowReds;
        uint8_t FirstRowGreen;
    };
    // Placed at (2, 1) on a 5 x 3 sheet, the 4 x 4 source is clipped to 3 columns and 2 rows.
    // Mirroring X reverses the reds, and mirroring Y takes the first row from source row 3.
    const FCase Cases[] = {{false, false, {0, 1, 2}, 0},
                           {true, false, {3, 2, 1}, 0},
                           {false, true, {0, 1, 2}, 3},
                           {true, true, {3, 2, 1}, 3}};
    for (const auto& Case : Cases)
    {
        // 0xEE marks bytes the blit must not touch.
        FImageRgba Sheet = MakeImage(5, 3, std::vector<uint8_t>(5 * 3 * 4, 0xEE));
        BlitRgba(Sheet, Source, 2, 1, Case.bMirrorX, Case.bMirrorY);
        for (uint32_t X = 0; X < 2; ++X)
        {
            EXPECT_EQ(Sheet.Pixels[(1 * 5 + X) * 4], 0xEE) << "left of the place untouched";
        }
        for (uint32_t X = 0; X < 5; ++X)
        {
            EXPECT_EQ(Sheet.Pixels[X * 4], 0xEE) << "row above untouched";
        }
        for (uint32_t J = 0; J < 3; ++J)
        {
            // Row 1, columns 2 to 4 receive the first drawn source row.
            const uint8_t* Pixel = &Sheet.Pixels[(1 * 5 + 2 + J) * 4];
            EXPECT_EQ(Pixel[0], Case.FirstRowReds[J]);
            EXPECT_EQ(Pixel[1], Case.FirstRowGreen);
            EXPECT_EQ(Pixel[3], 255);
        }
        const uint8_t* Bottom = &Sheet.Pixels[(2 * 5 + 2) * 4];
        // Sheet row 2 takes source row 1 unmirrored, or row 2 when mirrored, since clipping keeps
        // only the first two drawn rows.
        EXPECT_EQ(Bottom[1], Case.bMirrorY ? 2 : 1) << "second source row lands on the last sheet row";
    }
}

TEST(BlitRgba, OverwritesWithoutBlendingAndIgnoresPlacesOffTheSheet)
{
    FImageRgba Sheet = MakeImage(2, 2, std::vector<uint8_t>(16, 0xEE));
    const FImageRgba Clear = MakeImage(1, 1, {1, 2, 3, 0});
    // The source's alpha 0 is copied as it is, not blended with the 0xEE beneath.
    BlitRgba(Sheet, Clear, 1, 1, false, false);
    EXPECT_EQ(std::vector<uint8_t>(Sheet.Pixels.begin() + 12, Sheet.Pixels.end()), (std::vector<uint8_t>{1, 2, 3, 0}));
    const auto Before = Sheet.Pixels;
    // X equal to the sheet width and a huge Y are both fully off the sheet, even mirrored, and
    // must change nothing.
    BlitRgba(Sheet, Clear, 2, 0, false, false);
    BlitRgba(Sheet, Clear, 0, 0xFFFFFFFF, true, true);
    EXPECT_EQ(Sheet.Pixels, Before);
}

TEST(PlaceMirrored, HonoursOffsetsHotSpotsAndMirrors)
{
    struct FCase
    {
        bool bMirrorX;
        bool bMirrorY;
        int32_t Left;
        int32_t Top;
    };
    FBitmap Bitmap;
    Bitmap.Width = 10;
    Bitmap.Height = 6;
    Bitmap.X = -3;
    Bitmap.Y = 2;
    // Unmirrored, the corner is the frame offset plus the bitmap's X and Y. Mirroring X gives
    // OffsetX - Width - X, and mirroring Y gives OffsetY - Height - Y. For example, 20 - 10 + 3 =
    // 13.
    const FCase Cases[] = {{false, false, 20 - 3, -5 + 2},
                           {true, false, 20 - 10 + 3, -5 + 2},
                           {false, true, 20 - 3, -5 - 6 - 2},
                           {true, true, 20 - 10 + 3, -5 - 6 - 2}};
    for (const auto& Case : Cases)
    {
        FGafFrame Frame;
        Frame.OffsetX = 20;
        Frame.OffsetY = -5;
        Frame.bMirrorX = Case.bMirrorX;
        Frame.bMirrorY = Case.bMirrorY;
        const FFrameCorner Corner = PlaceMirrored(Frame, Bitmap);
        EXPECT_EQ(Corner.Left, Case.Left);
        EXPECT_EQ(Corner.Top, Case.Top);
    }
    FGafFrame Edge;
    Edge.OffsetX = INT32_MAX;
    Bitmap.X = 1;
    // INT32_MAX + 1 is expected to wrap to INT32_MIN rather than be undefined.
    EXPECT_EQ(PlaceMirrored(Edge, Bitmap).Left, INT32_MIN) << "wraps around instead of overflowing";
}

TEST(EncodePng, RefusesEmptyOrInconsistentPictures)
{
    // A zero width or height is refused, as is a pixel buffer one byte short.
    EXPECT_FALSE(EncodePng(MakeImage(0, 5, {})));
    EXPECT_FALSE(EncodePng(MakeImage(5, 0, {})));
    FImageRgba Short = MakeImage(2, 2);
    Short.Pixels.pop_back();
    EXPECT_FALSE(EncodePng(Short));
}

TEST(EncodePng, WritesTheSameBytesEveryTimeInTheFixedChunkLayout)
{
    const FImageRgba Image = MakeTexturedImage(37, 23);
    const auto First = EncodePng(Image);
    const auto Second = EncodePng(Image);
    ASSERT_TRUE(First);
    EXPECT_EQ(*First, *Second);
    // The PNG signature, then an IHDR of length 13 giving 37 x 23, 8-bit RGBA, no interlace.
    const std::vector<uint8_t> Header = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,  0, 0, 13, 'I', 'H', 'D',
                                         'R',  0,   0,   0,   37,   0,    0,    0,    23, 8, 6, 0,  0,   0};
    ASSERT_GT(First->size(), Header.size());
    EXPECT_TRUE(std::equal(Header.begin(), Header.end(), First->begin()));
    const std::vector<uint8_t> End = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // Reverse iterators compare the last twelve bytes, the empty IEND chunk.
    EXPECT_TRUE(std::equal(End.rbegin(), End.rend(), First->rbegin()));
}

TEST(EncodePng, OwnDecoderReadsItBack)
{
    // The 300 x 2 picture repeats its reds past column 255. The textured one has transparency and
    // random rows.
    for (const FImageRgba& Image : {MakeImage(1, 1, {9, 8, 7, 6}), MakeTexturedImage(64, 33), MakeImage(300, 2)})
    {
        const auto Png = EncodePng(Image);
        ASSERT_TRUE(Png);
        const auto Back = DecodePng(*Png);
        ASSERT_TRUE(Back);
        EXPECT_EQ(Back->Width, Image.Width);
        EXPECT_EQ(Back->Height, Image.Height);
        EXPECT_EQ(Back->Pixels, Image.Pixels);
    }
}

TEST(EncodePngWithPython, ZlibDecoderReadsTheSamePixels)
{
    Fixture::FTempFolder Folder;
    for (const FImageRgba& Image : {MakeImage(1, 1, {9, 8, 7, 6}), MakeTexturedImage(61, 17)})
    {
        const auto Png = EncodePng(Image);
        ASSERT_TRUE(Png);
        // The script gets the PNG and the expected raw RGBA and must exit with 0.
        const auto PngPath = Folder.WriteFile("picture.png", *Png);
        const auto RawPath = Folder.WriteFile("picture.rgba", Image.Pixels);
        EXPECT_EQ(Fixture::RunCommand("python3 " + Fixture::ShellQuote(ClientScript("png_check.py")) + " " +
                                      Fixture::ShellQuote(PngPath.string()) + " " +
                                      Fixture::ShellQuote(RawPath.string())),
                  0);
    }
}

TEST(EncodePngWithImageMagick, ConvertReadsTheSamePixels)
{
    if (!HasImageMagick())
    {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    Fixture::FTempFolder Folder;
    const FImageRgba Image = MakeTexturedImage(45, 19);
    const auto Png = EncodePng(Image);
    ASSERT_TRUE(Png);
    const auto PngPath = Folder.WriteFile("picture.png", *Png);
    const auto RawPath = Folder / "picture.rgba";
    // convert writes the decoded pixels as raw 8-bit RGBA, to be compared with the source bytes.
    ASSERT_EQ(Fixture::RunCommand("convert " + Fixture::ShellQuote(PngPath.string()) + " -depth 8 " +
                                  Fixture::ShellQuote("rgba:" + RawPath.string())),
              0);
    const auto Raw = ReadWholeFile(RawPath);
    ASSERT_TRUE(Raw);
    EXPECT_EQ(*Raw, Image.Pixels);
    // identify must report the same width and height.
    EXPECT_EQ(Fixture::RunCommand("identify -format '%w %h' " + Fixture::ShellQuote(PngPath.string()) +
                                  " | grep -qx '45 19'"),
              0);
}

TEST(DecodePngWithImageMagick, ReadsWhatConvertWrote)
{
    if (!HasImageMagick())
    {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    Fixture::FTempFolder Folder;
    const FImageRgba Image = MakeTexturedImage(33, 12);
    const auto RawPath = Folder.WriteFile("picture.rgba", Image.Pixels);
    // Row by row, and in the seven passes of an interlaced file.
    for (const char* Interlace : {"None", "PNG"})
    {
        const auto PngPath = Folder / (std::string(Interlace) + ".png");
        // PNG32 makes convert write 8-bit RGBA, so the decoded bytes can match the raw input.
        ASSERT_EQ(Fixture::RunCommand("convert -size 33x12 -depth 8 " +
                                      Fixture::ShellQuote("rgba:" + RawPath.string()) + " -interlace " + Interlace +
                                      " " + Fixture::ShellQuote("PNG32:" + PngPath.string())),
                  0);
        const auto Png = ReadWholeFile(PngPath);
        ASSERT_TRUE(Png);
        // Byte 28 is the interlace method: 8 signature bytes, 4 for length, 4 for type, 4 for
        // width, 4 for height, then bit depth, colour type, compression and filter.
        EXPECT_EQ(Png->at(28), std::string(Interlace) == "PNG" ? 1 : 0) << "the interlace method of the header";
        const auto Decoded = DecodePng(*Png);
        ASSERT_TRUE(Decoded) << Interlace;
        EXPECT_EQ(Decoded->Pixels, Image.Pixels) << Interlace;
    }
}

TEST(DecodePng, ExpandsEveryColourTypeToRgba)
{
    struct FCase
    {
        const char* Label;
        Fixture::FPngSpec Spec;
        std::vector<uint8_t> Rgba;
    };
    // Each spec gives width, height, bit depth, colour type and packed data, then an optional
    // palette and transparency. For grey 1-bit, 0x40 holds the bits 0 and 1: black, then white.
    // The 16-bit cases keep the high byte, so 0xABCD gives 0xAB. For palette 4-bit, 0x10 holds the
    // indices 1 and 0.
    const FCase Cases[] = {
        {"grey 1-bit", {2, 1, 1, 0, {0x40}}, {0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey 8-bit", {2, 1, 8, 0, {0x10, 0xF0}}, {0x10, 0x10, 0x10, 255, 0xF0, 0xF0, 0xF0, 255}},
        {"grey 16-bit", {1, 1, 16, 0, {0xAB, 0xCD}}, {0xAB, 0xAB, 0xAB, 255}},
        {"RGB 8-bit", {1, 2, 8, 2, {1, 2, 3, 4, 5, 6}}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"RGB 16-bit", {1, 1, 16, 2, {1, 0xFF, 2, 0xFF, 3, 0xFF}}, {1, 2, 3, 255}},
        {"grey and alpha", {1, 1, 8, 4, {0x80, 0x40}}, {0x80, 0x80, 0x80, 0x40}},
        {"RGBA 16-bit", {1, 1, 16, 6, {1, 0, 2, 0, 3, 0, 4, 0}}, {1, 2, 3, 4}},
        {"palette with transparency",
         {3, 1, 8, 3, {0, 1, 2}, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0, 128}},
         {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}},
        {"palette 4-bit", {2, 1, 4, 3, {0x10}, {1, 2, 3, 4, 5, 6}}, {4, 5, 6, 255, 1, 2, 3, 255}},
    };
    for (const auto& Case : Cases)
    {
        const auto Decoded = DecodePng(Fixture::MakePng(Case.Spec));
        ASSERT_TRUE(Decoded) << Case.Label;
        EXPECT_EQ(Decoded->Width, Case.Spec.Width) << Case.Label;
        EXPECT_EQ(Decoded->Height, Case.Spec.Height) << Case.Label;
        EXPECT_EQ(Decoded->Pixels, Case.Rgba) << Case.Label;
    }
}

TEST(DecodePng, RefusesBytesThatAreNotAWholePng)
{
    const auto Good = Fixture::MakePng({2, 2, 8, 6, std::vector<uint8_t>(16, 0x55)});
    ASSERT_TRUE(DecodePng(Good));
    // Empty input, the signature alone, and a file cut inside its pixel data are all refused.
    EXPECT_FALSE(DecodePng(std::span<const uint8_t>()));
    EXPECT_FALSE(DecodePng(ToSpan(std::vector<uint8_t>(Good.begin(), Good.begin() + 8))));
    EXPECT_FALSE(DecodePng(ToSpan(std::vector<uint8_t>(Good.begin(), Good.end() - 30)))) << "cut in the pixel data";
    const std::vector<uint8_t> Bmp = {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0};
    EXPECT_FALSE(DecodePng(Bmp)) << "other formats that stb_image knows are not PNGs";
    // Sixteen bytes are two rows of two RGBA pixels, while the header claims three rows.
    const auto TooFewRows = Fixture::MakePng({2, 3, 8, 6, std::vector<uint8_t>(16, 0x55)});
    EXPECT_FALSE(DecodePng(TooFewRows)) << "the data holds two of the three rows";
}

TEST(DecodePng, RefusesHeadersThatClaimMorePixelsThanTheFileHolds)
{
    struct FCase
    {
        uint32_t Width;
        uint32_t Height;
    };
    // Each header comes with one row of data only; the decoder must refuse
    // before it allocates for the whole claimed picture.
    const FCase Cases[] = {{100000, 100000}, {1, 1u << 24}, {16384, 16384}, {1u << 15, 1u << 14}};
    for (const auto& Case : Cases)
    {
        // At one bit per grey pixel, one row takes (Width + 7) / 8 bytes.
        Fixture::FPngSpec Spec{Case.Width, Case.Height, 1, 0, std::vector<uint8_t>((Case.Width + 7) / 8, 0)};
        EXPECT_FALSE(DecodePng(Fixture::MakePng(Spec))) << Case.Width << "x" << Case.Height;
    }
}

std::vector<uint8_t> FromHex(std::string_view Hex)
{
    std::vector<uint8_t> Bytes;
    // Reads digit pairs; an odd last digit is ignored, and a non-hex pair makes std::stoi throw.
    for (size_t Index = 0; Index + 1 < Hex.size(); Index += 2)
    {
        Bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(Hex.substr(Index, 2)), nullptr, 16)));
    }
    return Bytes;
}

TEST(DecodePng, RefusesChunksThatClaimMoreBytesThanTheFileHolds)
{
    // A 24 x 2 header, a 4-byte data chunk, then a data chunk header claiming
    // 0x66000020 bytes: the decoder would grow its buffer to 2 GiB.
    const auto Hostile =
        FromHex("89504e470d0a1a0a0000000d4948445200000018000000020806000000010000000000000449444154785e"
                "63ff3f74661a6600002049444154");
    EXPECT_FALSE(DecodePng(Hostile));

    const auto Good = Fixture::MakePng({2, 2, 8, 6, std::vector<uint8_t>(16, 0x55)});
    // The last twelve bytes are the IEND chunk. Removing them and adding a chunk header leaves a
    // claim of 8 bytes with nothing after it.
    std::vector<uint8_t> HeaderOnlyTail(Good.begin(), Good.end() - 12);
    const uint8_t ClaimedDataChunk[] = {0, 0, 0, 8, 'I', 'D', 'A', 'T'};
    HeaderOnlyTail.insert(HeaderOnlyTail.end(), std::begin(ClaimedDataChunk), std::end(ClaimedDataChunk));
    EXPECT_FALSE(DecodePng(HeaderOnlyTail)) << "a final chunk header with no data";

    // An empty data chunk before the real one adds nothing to the picture.
    std::vector<uint8_t> EmptyDataFirst(Good.begin(), Good.begin() + 33);
    const uint8_t EmptyData[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    EmptyDataFirst.insert(EmptyDataFirst.end(), std::begin(EmptyData), std::end(EmptyData));
    // Offset 33 is just past the signature (8 bytes) and the IHDR chunk (4 + 4 + 13 + 4), so the
    // empty chunk comes before the real data.
    EmptyDataFirst.insert(EmptyDataFirst.end(), Good.begin() + 33, Good.end());
    const auto WithEmptyData = DecodePng(EmptyDataFirst);
    ASSERT_TRUE(WithEmptyData);
    EXPECT_EQ(WithEmptyData->Pixels, DecodePng(Good)->Pixels);

    std::vector<uint8_t> TrailingBytes(Good);
    TrailingBytes.insert(TrailingBytes.end(), {1, 2, 3});
    EXPECT_TRUE(DecodePng(TrailingBytes)) << "bytes after IEND are not chunks";
}

namespace
{
// A bottom-up, 24-bit, uncompressed TGA as the story screens store them.
std::vector<uint8_t> MakeTga24(uint32_t Width, uint32_t Height)
{
    // Image type 2, width and height little-endian at offsets 12 and 14, 24 bits per pixel at
    // offset 16.
    std::vector<uint8_t> File = {
        0,  0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(Width), uint8_t(Width >> 8), uint8_t(Height), uint8_t(Height >> 8),
        24, 0};
    // Widening to size_t keeps the pixel count from overflowing 32 bits; 0x40 fills every pixel.
    File.resize(File.size() + size_t{Width} * Height * 3, 0x40);
    return File;
}
} // namespace

TEST(PngToTga, WritesTheEditedPictureInThePresentLayout)
{
    const FImageRgba Edited = MakeImage(3, 2);
    const auto Png = EncodePng(Edited);
    ASSERT_TRUE(Png);
    const auto Present = MakeTga24(3, 2);
    // The present TGA gives the layout. The result keeps its size and 18-byte header and takes its
    // pixels from the PNG. The edited picture is fully opaque, so 24 bits lose nothing.
    const auto Tga = PngToTga(*Png, Present);
    ASSERT_TRUE(Tga);
    EXPECT_EQ(Tga->size(), Present.size());
    EXPECT_TRUE(std::equal(Present.begin(), Present.begin() + 18, Tga->begin())) << "same header";
    const auto Back = ReadTga(*Tga);
    ASSERT_TRUE(Back);
    EXPECT_EQ(Back->Pixels, Edited.Pixels);
}

TEST(PngToTga, RefusesABadPngOrABadPresentTga)
{
    const auto Png = EncodePng(MakeImage(3, 2));
    ASSERT_TRUE(Png);
    // Bytes that are not a PNG are refused, even with a valid present TGA.
    EXPECT_FALSE(PngToTga(std::vector<uint8_t>{1, 2, 3}, MakeTga24(3, 2)));
    EXPECT_FALSE(PngToTga(*Png, std::vector<uint8_t>(17, 0))) << "shorter than a TGA header";
}
