/*
 * Builds test bitmaps of 16-bit pixels. Rgb555 packs 24-bit colours into that format, SolidBitmap
 * fills one value with a hot spot, and BitmapFromRows turns character art into pixels through a
 * key-to-value table.
 */
#include "Support/BitmapBuilders.h"

#include <stdexcept>
#include <vector>

namespace Fixture
{
uint16_t Rgb555(uint32_t Rgb)
{
    // Each channel keeps its top five bits. 0xFF8000 gives (31 << 10) | (16 << 5) | 0 = 0x7E00.
    const uint32_t Red = (Rgb >> 16) & 0xFF, Green = (Rgb >> 8) & 0xFF, Blue = Rgb & 0xFF;
    return static_cast<uint16_t>(((Red >> 3) << 10) | ((Green >> 3) << 5) | (Blue >> 3));
}

FBitmap SolidBitmap(uint32_t Width, uint32_t Height, uint16_t Value, int32_t HotX, int32_t HotY)
{
    FBitmap Bitmap;
    Bitmap.Width = Width;
    Bitmap.Height = Height;
    Bitmap.X = HotX;
    Bitmap.Y = HotY;
    // The size_t cast keeps the product from overflowing 32 bits.
    Bitmap.Pixels.assign(size_t(Width) * Height, Value);
    return Bitmap;
}

FBitmap BitmapFromRows(std::initializer_list<std::string_view> Rows, std::string_view Keys,
                       std::initializer_list<uint16_t> Values, uint16_t KeyColour)
{
    const std::vector<uint16_t> Palette(Values);
    if (Palette.size() != Keys.size())
    {
        throw std::invalid_argument("BitmapFromRows: one value per key");
    }
    FBitmap Bitmap;
    Bitmap.Height = static_cast<uint32_t>(Rows.size());
    // The width comes from the first row and every row must match it; no rows gives a 0 × 0
    // bitmap.
    Bitmap.Width = Rows.size() ? static_cast<uint32_t>(Rows.begin()->size()) : 0;
    Bitmap.KeyColour = KeyColour;
    for (std::string_view Row : Rows)
    {
        if (Row.size() != Bitmap.Width)
        {
            throw std::invalid_argument("BitmapFromRows: rows of unequal length");
        }
        for (char Pixel : Row)
        {
            // With a repeated key character, the first one's value is used.
            const size_t Key = Keys.find(Pixel);
            if (Key == std::string_view::npos)
            {
                throw std::invalid_argument("BitmapFromRows: unknown key");
            }
            Bitmap.Pixels.push_back(Palette[Key]);
        }
    }
    return Bitmap;
}
} // namespace Fixture
