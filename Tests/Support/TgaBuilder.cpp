/*
 * Writes TGA files from an RGBA image. The header comes first, then each pixel converted to the
 * file's depth and laid out in row order (bottom-up unless bTopDown). The pixel data is written
 * raw or run-length encoded, with an optional TGA 2.0 footer. MakeTestImage and QuantiseForDepth
 * make the expected images that tests compare against what was read back.
 */
#include "Support/TgaBuilder.h"

#include <string_view>

namespace Fixture
{
namespace
{
void AppendU16(std::vector<uint8_t>& Out, uint32_t Value)
{
    Out.push_back(static_cast<uint8_t>(Value & 0xFF));
    Out.push_back(static_cast<uint8_t>((Value >> 8) & 0xFF));
}

void AppendU32(std::vector<uint8_t>& Out, uint32_t Value)
{
    AppendU16(Out, Value & 0xFFFF);
    AppendU16(Out, Value >> 16);
}

std::vector<uint8_t> PixelValue(const uint8_t* Rgba, const FTgaOptions& Options)
{
    if (Options.Depth == 16)
    {
        // A 16-bit value keeps the top 5 bits of red, green and blue, placed at bits 10, 5 and 0;
        // bit 15 is the attribute bit.
        uint32_t Packed = ((Rgba[0] >> 3) << 10) | ((Rgba[1] >> 3) << 5) | (Rgba[2] >> 3);
        if (Options.bAttribute)
        {
            Packed |= 0x8000;
        }
        return {static_cast<uint8_t>(Packed & 0xFF), static_cast<uint8_t>(Packed >> 8)};
    }
    if (Options.Depth == 32)
    {
        // 24 and 32-bit values are stored as blue, green, red, with alpha last at depth 32.
        return {Rgba[2], Rgba[1], Rgba[0], Rgba[3]};
    }
    return {Rgba[2], Rgba[1], Rgba[0]};
}

std::vector<std::vector<uint8_t>> ValuesInFileOrder(const FImageRgba& Image, const FTgaOptions& Options)
{
    std::vector<std::vector<uint8_t>> Values;
    Values.reserve(size_t{Image.Width} * Image.Height);
    for (uint32_t FileRow = 0; FileRow < Image.Height; ++FileRow)
    {
        // Bottom-up files start with the image's last row.
        const uint32_t Row = Options.bTopDown ? FileRow : Image.Height - 1 - FileRow;
        for (uint32_t Column = 0; Column < Image.Width; ++Column)
        {
            Values.push_back(PixelValue(&Image.Pixels[(size_t{Row} * Image.Width + Column) * 4], Options));
        }
    }
    return Values;
}

// Runs of equal values become run packets, everything else one-value raw
// packets; packets ignore row ends.
void AppendRunLength(std::vector<uint8_t>& Out, const std::vector<std::vector<uint8_t>>& Values)
{
    size_t Pos = 0;
    while (Pos < Values.size())
    {
        size_t Count = 1;
        // A run stops at 128 values, the most one packet header can count.
        while (Count < 128 && Pos + Count < Values.size() && Values[Pos + Count] == Values[Pos])
        {
            ++Count;
        }
        // Three equal values then a different one give the header 0x82 with one value, then the
        // header 0x00 with the other.
        Out.push_back(static_cast<uint8_t>(Count > 1 ? 0x80 | (Count - 1) : 0));
        Out.insert(Out.end(), Values[Pos].begin(), Values[Pos].end());
        Pos += Count;
    }
}
} // namespace

FImageRgba MakeTestImage(uint32_t Width, uint32_t Height, bool bRuns)
{
    FImageRgba Image{Width, Height, {}};
    Image.Pixels.reserve(size_t{Width} * Height * 4);
    for (uint32_t Index = 0; Index < Width * Height; ++Index)
    {
        // With bRuns each seed covers three pixels and four seeds cycle, so the colours repeat in
        // runs of three.
        const uint32_t Seed = bRuns ? (Index / 3) % 4 : Index;
        Image.Pixels.push_back(static_cast<uint8_t>(Seed * 40 + 8));
        Image.Pixels.push_back(static_cast<uint8_t>(Seed * 16 + 200));
        Image.Pixels.push_back(static_cast<uint8_t>(255 - Seed * 8));
        Image.Pixels.push_back(255);
    }
    return Image;
}

FImageRgba QuantiseForDepth(const FImageRgba& Image, uint8_t Depth)
{
    FImageRgba Result = Image;
    for (size_t At = 0; At < Result.Pixels.size(); ++At)
    {
        uint8_t& Byte = Result.Pixels[At];
        if (At % 4 == 3)
        {
            // Alpha is always 255, since the expected image for every depth is compared as opaque.
            Byte = 255;
        }
        else if (Depth == 16)
        {
            // The 5 kept bits are repeated into the low 3 bits: 200 becomes 206.
            Byte = static_cast<uint8_t>(((Byte >> 3) << 3) | (Byte >> 5));
        }
    }
    return Result;
}

std::vector<uint8_t> BuildTgaHeader(uint32_t Width, uint32_t Height, const FTgaOptions& Options)
{
    std::vector<uint8_t> Out;
    // The ID length goes in one byte, so an ImageId over 255 bytes does not fit this field.
    Out.push_back(static_cast<uint8_t>(Options.ImageId.size()));
    // Colour-map type 0, and then five zero bytes for the empty colour-map specification.
    Out.push_back(0);
    Out.push_back(Options.Type);
    Out.insert(Out.end(), 5, 0);
    AppendU16(Out, Options.XOrigin);
    AppendU16(Out, Options.YOrigin);
    AppendU16(Out, Width);
    AppendU16(Out, Height);
    Out.push_back(Options.Depth);
    // 0x20 is the top-down bit; DescriptorExtra supplies the other descriptor bits.
    Out.push_back(static_cast<uint8_t>(Options.DescriptorExtra | (Options.bTopDown ? 0x20 : 0)));
    Out.insert(Out.end(), Options.ImageId.begin(), Options.ImageId.end());
    return Out;
}

std::vector<uint8_t> BuildTga(const FImageRgba& Image, const FTgaOptions& Options)
{
    auto Out = BuildTgaHeader(Image.Width, Image.Height, Options);
    const auto Values = ValuesInFileOrder(Image, Options);
    if (Options.Type == 10)
    {
        AppendRunLength(Out, Values);
    }
    else
    {
        for (const auto& Value : Values)
        {
            Out.insert(Out.end(), Value.begin(), Value.end());
        }
    }
    if (Options.bFooter)
    {
        // Footer: extension offset, a zero developer-directory offset, then the signature with its
        // terminating zero byte.
        AppendU32(Out, Options.ExtensionOffset);
        AppendU32(Out, 0);
        constexpr std::string_view Signature = "TRUEVISION-XFILE.";
        Out.insert(Out.end(), Signature.begin(), Signature.end());
        Out.push_back(0);
    }
    return Out;
}
} // namespace Fixture
