#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Fixture
{
// A PNG of any colour type and depth, written independently of the tools'
// encoder (stored deflate blocks, filter 0 on every row) so that tests can
// feed the decoder pictures that another program made, and hostile headers.
struct FPngSpec
{
    uint32_t Width = 1;
    uint32_t Height = 1;
    uint8_t BitDepth = 8;
    // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA.
    uint8_t ColourType = 6;
    // Packed rows as the format stores them, without filter bytes.
    std::vector<uint8_t> Rows;
    // RGB triplets, for colour type 3.
    std::vector<uint8_t> Palette;
    // Alpha of each palette entry, for colour type 3; empty for none.
    std::vector<uint8_t> Transparency;
};

std::vector<uint8_t> MakePng(const FPngSpec& Spec);

// The standard CRC-32 of PNG chunks and zlib.
uint32_t Crc32(const uint8_t* Data, size_t Size);
} // namespace Fixture
