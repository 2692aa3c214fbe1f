/*
 * Writes an RGBA image as a TGA file shaped after an existing one. LayoutOf takes the packing,
 * depth and row order from the old header. AppendHeader places the old origins, descriptor and ID
 * field around the new size. AppendPixels then encodes every row in file order, run-length packing
 * a row when the old file was packed. AppendFooter carries the old footer over only when it points
 * at no extra areas. EncodeTgaLikeSource checks both inputs first, because every helper reads the
 * old header and ID field without bounds checks.
 */
#include "Resources/Images/Tga.h"

#include "Core/LittleEndian.h"
#include "Resources/Images/TgaLayout.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace TgaLayout;

namespace
{
// The footer is the file's last 26 bytes: the extension and developer area offsets, four bytes
// each, then the signature.
constexpr size_t FooterSize = 26;
constexpr std::string_view FooterSignature = "TRUEVISION-XFILE.";

// One encoded pixel value; only the first Size bytes count.
struct FTgaValue
{
    std::array<uint8_t, 3> Bytes{};
    uint32_t Size = 0;

    // Bytes past Size are always zero, so all three can be compared.
    bool operator==(const FTgaValue& Other) const
    {
        return Bytes[0] == Other.Bytes[0] && Bytes[1] == Other.Bytes[1] && Bytes[2] == Other.Bytes[2];
    }
};

struct FTgaLayout
{
    uint8_t Type = TypeTrueColour;
    uint8_t Depth = 24;
    uint16_t Attribute = 0;
    bool bTopDown = false;
};

FTgaLayout LayoutOf(std::span<const uint8_t> Existing)
{
    FTgaLayout Layout;
    const size_t IdLength = Existing[IdLengthAt];
    // Any type other than run-length is written uncompressed, and any depth other than 16,
    // including 32, becomes 24, so alpha is never written.
    Layout.Type = Existing[ImageTypeAt] == TypeRunLength ? TypeRunLength : TypeTrueColour;
    Layout.Depth = Existing[DepthAt] == 16 ? 16 : 24;
    Layout.bTopDown = (Existing[DescriptorAt] & DescriptorTopDown) != 0;
    // The attribute bit of the first stored value is kept for every pixel.
    if (Existing.size() >= HeaderSize + IdLength + 2 && (Existing[HeaderSize + IdLength + 1] & 0x80) != 0)
    {
        Layout.Attribute = 0x8000;
    }
    return Layout;
}

// Sixteen-bit values are RGB555, low byte first, with the kept attribute bit; 24-bit values are
// stored blue, green, red. Alpha is dropped in both cases.
FTgaValue EncodeValue(const uint8_t* Rgba, const FTgaLayout& Layout)
{
    FTgaValue Value;
    if (Layout.Depth == 16)
    {
        const uint16_t Packed = PackRgb555(Rgba[0], Rgba[1], Rgba[2]) | Layout.Attribute;
        // The unused third byte is set to zero so that operator== can compare all three bytes.
        Value.Bytes = {static_cast<uint8_t>(Packed & 0xFF), static_cast<uint8_t>(Packed >> 8), 0};
        Value.Size = 2;
    }
    else
    {
        Value.Bytes = {Rgba[2], Rgba[1], Rgba[0]};
        Value.Size = 3;
    }
    return Value;
}

void AppendValue(std::vector<uint8_t>& Out, const FTgaValue& Value)
{
    Out.insert(Out.end(), Value.Bytes.begin(), Value.Bytes.begin() + Value.Size);
}

// Counts the equal values starting at From, stopping at 128 or at the row's end; the result is 1
// when the next value differs.
size_t CountRun(std::span<const FTgaValue> Row, size_t From)
{
    size_t Count = 1;
    while (Count < MaxPacketCount && From + Count < Row.size() && Row[From + Count] == Row[From])
    {
        ++Count;
    }
    return Count;
}

// A raw packet ends where a run of two or more equal values begins.
size_t CountRaw(std::span<const FTgaValue> Row, size_t From)
{
    size_t Count = 1;
    while (Count < MaxPacketCount && From + Count < Row.size())
    {
        const size_t Next = From + Count;
        // Example: for A B C C the raw packet takes A and B and stops at the first C, so the two
        // Cs become a run packet.
        if (Next + 1 < Row.size() && Row[Next] == Row[Next + 1])
        {
            break;
        }
        ++Count;
    }
    return Count;
}

// Packets never span rows. A run of two or more equal values becomes a run packet with one value;
// anything else becomes a raw packet that holds values up to the next equal pair. Header bytes
// store the count minus one, so 128 equal values give 0xFF.
void PackRow(std::span<const FTgaValue> Row, std::vector<uint8_t>& Out)
{
    size_t Pos = 0;
    while (Pos < Row.size())
    {
        const size_t Run = CountRun(Row, Pos);
        if (Run >= 2)
        {
            Out.push_back(static_cast<uint8_t>(RunPacketBit | (Run - 1)));
            AppendValue(Out, Row[Pos]);
            Pos += Run;
            continue;
        }
        const size_t Raw = CountRaw(Row, Pos);
        Out.push_back(static_cast<uint8_t>(Raw - 1));
        for (size_t Index = 0; Index < Raw; ++Index)
        {
            AppendValue(Out, Row[Pos + Index]);
        }
        Pos += Raw;
    }
}

void AppendHeader(std::vector<uint8_t>& Out, const FImageRgba& Image, std::span<const uint8_t> Existing,
                  const FTgaLayout& Layout)
{
    const size_t IdLength = Existing[IdLengthAt];
    Out.push_back(static_cast<uint8_t>(IdLength));
    // No colour map: type 0 followed by five zero bytes of colour map specification.
    Out.push_back(0);
    Out.push_back(Layout.Type);
    Out.insert(Out.end(), 5, 0);
    // The four origin bytes are copied from the old header.
    Out.insert(Out.end(), Existing.begin() + OriginAt, Existing.begin() + WidthAt);
    AppendU16(Out, static_cast<uint16_t>(Image.Width));
    AppendU16(Out, static_cast<uint16_t>(Image.Height));
    Out.push_back(Layout.Depth);
    // The descriptor is copied whole, so its top-down bit matches the row order that AppendPixels
    // writes.
    Out.push_back(Existing[DescriptorAt]);
    Out.insert(Out.end(), Existing.begin() + HeaderSize, Existing.begin() + HeaderSize + IdLength);
}

void AppendPixels(std::vector<uint8_t>& Out, const FImageRgba& Image, const FTgaLayout& Layout)
{
    // One row of encoded values, reused for every row, so that run-length packing can look ahead
    // within the row.
    std::vector<FTgaValue> Row(Image.Width);
    for (uint32_t FileRow = 0; FileRow < Image.Height; ++FileRow)
    {
        // A bottom-up file begins with the image's last row.
        const uint32_t ImageRow = Layout.bTopDown ? FileRow : Image.Height - 1 - FileRow;
        const uint8_t* Source = &Image.Pixels[size_t{ImageRow} * Image.Width * 4];
        for (uint32_t Column = 0; Column < Image.Width; ++Column)
        {
            Row[Column] = EncodeValue(Source + size_t{Column} * 4, Layout);
        }
        if (Layout.Type == TypeRunLength)
        {
            PackRow(Row, Out);
        }
        else
        {
            for (const FTgaValue& Value : Row)
            {
                AppendValue(Out, Value);
            }
        }
    }
}

// A TGA 2.0 footer is carried over only when it points at no extension or
// developer area, since those would not be carried with it.
void AppendFooter(std::vector<uint8_t>& Out, std::span<const uint8_t> Existing)
{
    const size_t IdLength = Existing[IdLengthAt];
    // 44 is 18 header bytes plus 26 footer bytes; a shorter file cannot hold a footer apart from
    // its header and ID field.
    if (Existing.size() < 44 + IdLength)
    {
        return;
    }
    const auto Footer = Existing.last(FooterSize);
    // Both area offsets must be zero.
    const bool bNoAreas = std::all_of(Footer.begin(), Footer.begin() + 8, [](uint8_t Byte) { return Byte == 0; });
    const bool bSigned = std::equal(FooterSignature.begin(), FooterSignature.end(), Footer.begin() + 8);
    if (bNoAreas && bSigned)
    {
        Out.insert(Out.end(), Footer.begin(), Footer.end());
    }
}
} // namespace

std::optional<std::vector<uint8_t>> EncodeTgaLikeSource(const FImageRgba& Image, std::span<const uint8_t> Existing)
{
    // LayoutOf and AppendHeader read the header and the ID field without checks, so both must be
    // present.
    if (Existing.size() < HeaderSize || Existing.size() < HeaderSize + Existing[IdLengthAt])
    {
        return std::nullopt;
    }
    if (!IsValidSide(Image.Width) || !IsValidSide(Image.Height) ||
        Image.Pixels.size() != uint64_t{Image.Width} * Image.Height * 4)
    {
        return std::nullopt;
    }

    const FTgaLayout Layout = LayoutOf(Existing);
    std::vector<uint8_t> Out;
    // Reserves the uncompressed size; run-length rows can come out shorter or longer, and the
    // vector grows as needed.
    Out.reserve(HeaderSize + Existing[IdLengthAt] + size_t{Image.Width} * Image.Height * (Layout.Depth / 8) +
                FooterSize);
    AppendHeader(Out, Image, Existing, Layout);
    AppendPixels(Out, Image, Layout);
    AppendFooter(Out, Existing);
    return Out;
}
