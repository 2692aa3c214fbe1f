// Edited PNG files come back into the tools from any editor: any bytes must
// decode to a bounded picture or to none, and a decoded picture must pass
// through the bitmap conversions and the encoder.
#include "Tools/ToolImages.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const auto Image = DecodePng(std::span<const uint8_t>(Data, Size));
    if (!Image)
    {
        return 0;
    }
    if (uint64_t{Image->Width} * Image->Height > MaxPngPixels ||
        Image->Pixels.size() != uint64_t{Image->Width} * Image->Height * 4)
    {
        std::abort();
    }
    const auto Bitmap = CropToBitmap(*Image, 0, 0, Image->Width, Image->Height, 0x7C1F);
    if (!Bitmap)
    {
        std::abort();
    }
    FImageRgba Sheet = BitmapToRgba(*Bitmap);
    BlitRgba(Sheet, *Image, Image->Width / 2, Image->Height / 2, true, true);
    // Re-encoding is slow for big pictures; small ones are enough to check it.
    if (uint64_t{Image->Width} * Image->Height <= 256 * 256)
    {
        const auto Png = EncodePng(*Image);
        if (!Png)
        {
            std::abort();
        }
        const auto Again = DecodePng(*Png);
        if (!Again || Again->Pixels != Image->Pixels)
        {
            std::abort();
        }
    }
    return 0;
}
