/*
 * Shrinks a capture of 4-byte pixels to RGB555 by box averaging. Each output cell maps through
 * BoxOf to a box of source rows and columns, and each of its channels is the integer mean of that
 * box. The products in BoxOf are computed in 64 bits, so they do not overflow.
 */
#include "Render/CaptureFilter.h"

#include <algorithm>

namespace
{
struct FSpan
{
    uint64_t Begin = 0;
    uint64_t End = 0;
};

// Source cells [Begin, End) that output cell Index of Count covers.
FSpan BoxOf(uint64_t Index, uint64_t Count, uint64_t SourceCount)
{
    FSpan Box;
    Box.Begin = SourceCount * Index / Count;
    // For 640 source columns and 224 output cells, cell 0 covers [0, 2) and cell 1 covers [2, 5).
    // When enlarging, the max keeps each box at least one cell wide, and the clamps keep it inside
    // the source, so every box holds at least one pixel.
    Box.End = std::max(Box.Begin + 1, SourceCount * (Index + 1) / Count);
    Box.Begin = std::min(Box.Begin, SourceCount - 1);
    Box.End = std::min(Box.End, SourceCount);
    return Box;
}
} // namespace

std::vector<uint16_t> ShrinkToRgb555(std::span<const uint8_t> Pixels, uint32_t Width, uint32_t Height,
                                     uint32_t OutWidth, uint32_t OutHeight, uint32_t RedByte)
{
    if (OutWidth == 0 || OutHeight == 0 || Width == 0 || Height == 0)
    {
        return {};
    }
    // Dividing rather than multiplying checks that the buffer holds Width x Height pixels without
    // the product overflowing.
    if (Pixels.size() / 4 / Width < Height)
    {
        return {};
    }
    const uint32_t BlueByte = RedByte == 0 ? 2 : 0;
    std::vector<uint16_t> Out(static_cast<size_t>(OutWidth) * OutHeight);
    for (uint32_t OutY = 0; OutY < OutHeight; ++OutY)
    {
        const FSpan Rows = BoxOf(OutY, OutHeight, Height);
        for (uint32_t OutX = 0; OutX < OutWidth; ++OutX)
        {
            const FSpan Columns = BoxOf(OutX, OutWidth, Width);
            uint64_t Red = 0, Green = 0, Blue = 0;
            for (uint64_t Y = Rows.Begin; Y < Rows.End; ++Y)
            {
                // Rows are taken as packed, Width x 4 bytes apart.
                const uint8_t* Row = Pixels.data() + Y * Width * 4;
                for (uint64_t X = Columns.Begin; X < Columns.End; ++X)
                {
                    Red += Row[X * 4 + RedByte];
                    Green += Row[X * 4 + 1];
                    Blue += Row[X * 4 + BlueByte];
                }
            }
            const uint64_t Count = (Rows.End - Rows.Begin) * (Columns.End - Columns.Begin);
            Red /= Count;
            Green /= Count;
            Blue /= Count;
            // The top five bits of each mean go to bits 10..14 for red, 5..9 for green and 0..4
            // for blue.
            Out[static_cast<size_t>(OutY) * OutWidth + OutX] =
                static_cast<uint16_t>(((Red >> 3) << 10) | ((Green >> 3) << 5) | (Blue >> 3));
        }
    }
    return Out;
}
