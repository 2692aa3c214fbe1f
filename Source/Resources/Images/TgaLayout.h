#pragma once

// Byte layout of the TGA header shared by the reader and the encoder.

#include <cstddef>
#include <cstdint>

namespace TgaLayout
{
inline constexpr size_t HeaderSize = 18;
inline constexpr size_t IdLengthAt = 0;
inline constexpr size_t ColourMapTypeAt = 1;
inline constexpr size_t ImageTypeAt = 2;
inline constexpr size_t OriginAt = 8;
inline constexpr size_t WidthAt = 12;
inline constexpr size_t HeightAt = 14;
inline constexpr size_t DepthAt = 16;
inline constexpr size_t DescriptorAt = 17;

inline constexpr uint8_t TypeTrueColour = 2;
inline constexpr uint8_t TypeRunLength = 10;
inline constexpr uint8_t DescriptorTopDown = 0x20;
inline constexpr uint8_t RunPacketBit = 0x80;
inline constexpr uint32_t MaxPacketCount = 128;
inline constexpr uint32_t MaxSide = 4096;

inline bool IsValidSide(uint32_t Side)
{
    return Side >= 1 && Side <= MaxSide;
}

// RGB555 from 8-bit components, as both the bitmaps and 16-bit files store it.
inline uint16_t PackRgb555(uint8_t Red, uint8_t Green, uint8_t Blue)
{
    return static_cast<uint16_t>(((Red >> 3) << 10) | ((Green >> 3) << 5) | (Blue >> 3));
}
} // namespace TgaLayout
