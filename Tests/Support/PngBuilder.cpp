/*
 * Builds a PNG byte stream by hand: the signature, an IHDR from the spec, PLTE and tRNS only when
 * their vectors are non-empty, one IDAT and an empty IEND. Every chunk goes through AppendChunk,
 * which frames it with its length and a CRC-32. The IDAT is a zlib stream of uncompressed stored
 * blocks over the rows, each led by filter byte 0. Rows are cut from Spec.Rows by a stride worked
 * out from width, depth and colour type, and Height goes only into the header, so a header can
 * disagree with the data.
 */
#include "Support/PngBuilder.h"

#include <algorithm>
#include <string_view>

namespace Fixture
{
namespace
{
// Most significant byte first, as PNG and zlib store their integers.
void AppendBigEndian32(std::vector<uint8_t>& Out, uint32_t Value)
{
    for (int Shift = 24; Shift >= 0; Shift -= 8)
    {
        Out.push_back(static_cast<uint8_t>(Value >> Shift));
    }
}

void AppendChunk(std::vector<uint8_t>& Out, std::string_view Type, const std::vector<uint8_t>& Data)
{
    AppendBigEndian32(Out, static_cast<uint32_t>(Data.size()));
    const size_t TypeStart = Out.size();
    Out.insert(Out.end(), Type.begin(), Type.end());
    Out.insert(Out.end(), Data.begin(), Data.end());
    // The CRC covers type and data but not the length, so it starts at TypeStart rather than at
    // the chunk's first byte.
    AppendBigEndian32(Out, Crc32(Out.data() + TypeStart, Out.size() - TypeStart));
}

uint32_t Adler32(const std::vector<uint8_t>& Data)
{
    uint32_t A = 1, B = 0;
    for (const uint8_t Byte : Data)
    {
        A = (A + Byte) % 65521;
        B = (B + A) % 65521;
    }
    return B << 16 | A;
}

// A zlib stream of stored blocks: no compression, so no encoder is needed.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& Raw)
{
    std::vector<uint8_t> Out = {0x78, 0x01};
    size_t Pos = 0;
    do
    {
        // A stored block holds at most 65535 bytes; empty input still gives one empty final block,
        // since the do loop runs once.
        const size_t Length = std::min<size_t>(65535, Raw.size() - Pos);
        const bool bLast = Pos + Length == Raw.size();
        Out.push_back(bLast ? 1 : 0);
        Out.push_back(static_cast<uint8_t>(Length));
        Out.push_back(static_cast<uint8_t>(Length >> 8));
        // Each length is followed by its ones' complement, low byte first.
        Out.push_back(static_cast<uint8_t>(~Length));
        Out.push_back(static_cast<uint8_t>(~Length >> 8));
        Out.insert(Out.end(), Raw.begin() + Pos, Raw.begin() + Pos + Length);
        Pos += Length;
    } while (Pos < Raw.size());
    AppendBigEndian32(Out, Adler32(Raw));
    return Out;
}

size_t SamplesPerPixel(uint8_t ColourType)
{
    switch (ColourType)
    {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}
} // namespace

uint32_t Crc32(const uint8_t* Data, size_t Size)
{
    uint32_t Crc = 0xFFFFFFFF;
    for (size_t I = 0; I < Size; ++I)
    {
        Crc ^= Data[I];
        for (int Bit = 0; Bit < 8; ++Bit)
        {
            Crc = (Crc >> 1) ^ (0xEDB88320 & (0 - (Crc & 1)));
        }
    }
    return ~Crc;
}

std::vector<uint8_t> MakePng(const FPngSpec& Spec)
{
    std::vector<uint8_t> Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> Header;
    AppendBigEndian32(Header, Spec.Width);
    AppendBigEndian32(Header, Spec.Height);
    Header.insert(Header.end(), {Spec.BitDepth, Spec.ColourType, 0, 0, 0});
    AppendChunk(Out, "IHDR", Header);
    if (!Spec.Palette.empty())
    {
        AppendChunk(Out, "PLTE", Spec.Palette);
    }
    if (!Spec.Transparency.empty())
    {
        AppendChunk(Out, "tRNS", Spec.Transparency);
    }

    // Bits per row rounded up to whole bytes: width 3, depth 4 and grey (one sample) give (12 + 7)
    // / 8 = 2 bytes.
    const size_t RowBytes = (size_t{Spec.Width} * Spec.BitDepth * SamplesPerPixel(Spec.ColourType) + 7) / 8;
    std::vector<uint8_t> Raw;
    // Only whole rows are copied: a short tail of Rows is dropped, and a zero stride (width or
    // depth 0) copies no rows.
    for (size_t Row = 0; RowBytes > 0 && (Row + 1) * RowBytes <= Spec.Rows.size(); ++Row)
    {
        Raw.push_back(0);
        Raw.insert(Raw.end(), Spec.Rows.begin() + Row * RowBytes, Spec.Rows.begin() + (Row + 1) * RowBytes);
    }
    AppendChunk(Out, "IDAT", StoredZlib(Raw));
    AppendChunk(Out, "IEND", {});
    return Out;
}
} // namespace Fixture
