/*
 * Parses one intra picture of the intro codec and decodes it into three persistent planes.
 * DecodePicture checks the start code and picture type. It then lets DecodeGopHeader validate the
 * picture size and block layouts and size the planes. Next it skips the optional picture fields
 * and hands Y, V and U, in that order, to DecodeBand. A failure inside DecodeGopHeader leaves the
 * planes as they were, since their layouts are set only after every header field is accepted.
 * bHasPicture becomes true only after all three bands decode, and a later failure does not clear
 * it.
 */
#include "Video/IntroDecoder.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
struct FBandLayout
{
    uint32_t BlockSize = 0;
    uint32_t MacroblockSize = 0;
};

uint32_t RoundUp(uint32_t Value, uint32_t Multiple)
{
    // Multiple must be nonzero; 100 rounded to 16 is 112. The callers pass 4, 8 or 16.
    return (Value + Multiple - 1) / Multiple * Multiple;
}

// Consumes six bits whichever way it ends. For example, macroblock-is-block 0 and small blocks 1
// give blocks of 4 and macroblocks of 8.
std::expected<FBandLayout, std::string> ReadBandLayout(FIntroBitReader& Reader)
{
    Reader.SkipBits(1); // half-pel motion, meaningless without inter pictures
    const bool bMacroblockIsBlock = Reader.ReadBit();
    const bool bSmallBlocks = Reader.ReadBit();
    FBandLayout Layout;
    Layout.BlockSize = bSmallBlocks ? 4 : 8;
    Layout.MacroblockSize = bMacroblockIsBlock ? Layout.BlockSize : 2 * Layout.BlockSize;
    const uint32_t ExtendedTransform = Reader.ReadBits(1);
    const uint32_t EndMarker = Reader.ReadBits(2);
    if (ExtendedTransform != 0 || EndMarker != 0)
    {
        return std::unexpected(std::string("unsupported band layout"));
    }
    return Layout;
}

// Keeps a plane's samples when its layout is unchanged, so that nothing is
// reallocated from picture to picture.
void SetPlaneLayout(FIntroPlane& Plane, uint32_t Width, uint32_t Height, const FBandLayout& Layout)
{
    // When the layout changes, the samples are replaced by zeros; when it does not, they keep the
    // previous picture's values.
    if (Plane.Width == Width && Plane.Height == Height && Plane.BlockSize == Layout.BlockSize &&
        Plane.MacroblockSize == Layout.MacroblockSize)
    {
        return;
    }
    Plane.Width = Width;
    Plane.Height = Height;
    Plane.BlockSize = Layout.BlockSize;
    Plane.MacroblockSize = Layout.MacroblockSize;
    // A luma width of 100 with 16-sample macroblocks gives a Pitch of 112, so whole macroblocks
    // fit in each row.
    Plane.Pitch = RoundUp(Width, Layout.MacroblockSize);
    Plane.PaddedHeight = RoundUp(Height, Layout.MacroblockSize);
    Plane.Samples.assign(static_cast<size_t>(Plane.Pitch) * Plane.PaddedHeight, 0);
}
} // namespace

FIntroDecoder::FIntroDecoder(uint32_t MaxWidthIn, uint32_t MaxHeightIn)
    : MaxWidth(std::min(MaxWidthIn, MaxPictureSide)), MaxHeight(std::min(MaxHeightIn, MaxPictureSide))
{
}

std::expected<void, std::string> FIntroDecoder::DecodePicture(std::span<const uint8_t> Chunk)
{
    // An empty chunk keeps the planes and counts as success only once a picture has been decoded.
    if (Chunk.empty())
    {
        if (bHasPicture)
        {
            return {};
        }
        return std::unexpected(std::string("no picture to repeat"));
    }

    FIntroBitReader Reader(Chunk);
    if (Reader.ReadBits(5) != 0x1F)
    {
        return std::unexpected(std::string("no picture start code"));
    }
    if (Reader.ReadBits(3) != 0)
    {
        return std::unexpected(std::string("only intra pictures are supported"));
    }
    Reader.SkipBits(8); // picture number

    // The GOP header is read on every picture, so any picture may resize the planes.
    if (auto Gop = DecodeGopHeader(Reader, Planes); !Gop)
    {
        return Gop;
    }

    const uint32_t PictureFlags = Reader.ReadBits(8);
    if (PictureFlags & 0x01)
    {
        Reader.SkipBits(24); // header size
    }
    if (PictureFlags & 0x10)
    {
        Reader.SkipBits(16); // picture checksum, not checked
    }
    if (PictureFlags & 0x20)
    {
        Reader.SkipExtension();
    }
    if (PictureFlags & 0x40)
    {
        // The macroblock codebook only matters to inter pictures.
        if (auto Codebook = Reader.ReadCodebookDescriptor(); !Codebook)
        {
            return std::unexpected(Codebook.error());
        }
    }
    Reader.SkipBits(3);
    Reader.Align();

    // Planes go in array order, Y then V then U, each reading from where the previous band
    // stopped.
    for (FIntroPlane& Plane : Planes)
    {
        if (auto Band = DecodeBand(Reader, Plane, PictureFlags); !Band)
        {
            return Band;
        }
    }
    bHasPicture = true;
    return {};
}

std::expected<void, std::string> FIntroDecoder::DecodeGopHeader(FIntroBitReader& Reader,
                                                                std::array<FIntroPlane, 3>& Target)
{
    const uint32_t Flags = Reader.ReadBits(8);
    // Any of the bits 0x40, 0x20 or 0x02 makes the header unsupported.
    if (Flags & 0x62)
    {
        return std::unexpected(fmt::format("unsupported GOP flags {:#x}", Flags));
    }
    if (Flags & 0x01)
    {
        Reader.SkipBits(16); // GOP header size
    }

    const uint32_t LumaLevels = Reader.ReadBits(2);
    const uint32_t ChromaLevels = Reader.ReadBits(1);
    if (LumaLevels != 0 || ChromaLevels != 0)
    {
        return std::unexpected(std::string("wavelet bands are not supported"));
    }

    if (Reader.ReadBits(4) != 15)
    {
        return std::unexpected(std::string("only an explicit picture size is supported"));
    }
    // Thirteen bits allow sides up to 8191, so the check against MaxWidth and MaxHeight is what
    // keeps the plane allocations bounded.
    const uint32_t Height = Reader.ReadBits(13);
    const uint32_t Width = Reader.ReadBits(13);
    if (Width == 0 || Height == 0)
    {
        return std::unexpected(std::string("empty picture"));
    }
    // Bounded before anything is allocated from it.
    if (Width > MaxWidth || Height > MaxHeight)
    {
        return std::unexpected(
            fmt::format("picture {}x{} exceeds the limit {}x{}", Width, Height, MaxWidth, MaxHeight));
    }

    const auto Luma = ReadBandLayout(Reader);
    if (!Luma)
    {
        return std::unexpected(Luma.error());
    }
    const auto Chroma = ReadBandLayout(Reader);
    if (!Chroma)
    {
        return std::unexpected(Chroma.error());
    }
    // The luma layout must use 8x8 blocks and the chroma layout 4x4 blocks; macroblocks may be one
    // or two blocks wide.
    if (Luma->BlockSize != 8 || Chroma->BlockSize != 4)
    {
        return std::unexpected(std::string("unsupported block sizes"));
    }

    if (Flags & 0x08)
    {
        Reader.SkipBits(3);
        if (Reader.ReadBit())
        {
            Reader.SkipBits(24); // fill colour
        }
    }
    Reader.Align();
    Reader.SkipBits(23);
    if (Reader.ReadBit())
    {
        // Reads 16-bit words while their top bit is set, stopping at the end of the data so that a
        // run of set bits cannot loop forever.
        while (!Reader.IsAtOrPastEnd() && (Reader.ReadBits(16) & 0x8000) != 0)
        {
        }
    }
    Reader.Align();

    // Reached only when every check has passed.
    SetPlaneLayout(Target[0], Width, Height, *Luma);
    // Chroma sides are a quarter of the luma sides, rounded up: 100 gives 25 and 101 gives 26.
    const uint32_t ChromaWidth = (Width + 3) >> 2;
    const uint32_t ChromaHeight = (Height + 3) >> 2;
    SetPlaneLayout(Target[1], ChromaWidth, ChromaHeight, *Chroma);
    SetPlaneLayout(Target[2], ChromaWidth, ChromaHeight, *Chroma);
    return {};
}
