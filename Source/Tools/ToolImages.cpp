/*
 * Converts between 8-bit RGBA pictures and RGB555 bitmaps and places bitmaps on sheets.
 * CropToBitmap packs rows through CropRow, which takes eight pixels per SSE2 step and the rest
 * through CropPixel, both giving the same words. BitmapToRgba goes the other way. ShowsBitmapAsCut
 * uses WordAsCut to predict, word by word, what BlitRgba followed by CropToBitmap would give,
 * without building either picture. EncodePng feeds stb_image_write through AppendToVector.
 */
#include "Tools/ToolImages.h"

#include "Resources/Images/Tga.h"

#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The product is taken in 64 bits so a huge size cannot wrap and pass; every pixel loop below
// relies on this check before indexing Pixels.
bool HasAllPixels(const FImageRgba& Image)
{
    return Image.Pixels.size() == uint64_t{Image.Width} * Image.Height * 4;
}

// The stb_image_write callback: Context is the output vector, and each call appends the next Size
// bytes of the PNG.
void AppendToVector(void* Context, void* Data, int Size)
{
    auto* Out = static_cast<std::vector<uint8_t>*>(Context);
    const auto* Bytes = static_cast<const uint8_t*>(Data);
    Out->insert(Out->end(), Bytes, Bytes + Size);
}

// One pixel as CropToBitmap keeps it; without branches, as transparent and
// opaque pixels mix unpredictably.
uint16_t CropPixel(const uint8_t* Pixel, uint16_t KeyColour)
{
    // Byte 0 goes to bits 0-7 (red), up to byte 3 in bits 24-31 (alpha). Each shift moves a
    // channel's top five bits into place: red 3-7 up to 10-14, green 11-15 down to 5-9, blue 19-23
    // down to 0-4. Example: R 255, G 0, B 255 gives 0x7C1F, and with key 0x7C1F and alpha 255 the
    // result is 0x7C1E.
    const uint32_t Rgba =
        uint32_t{Pixel[0]} | uint32_t{Pixel[1]} << 8 | uint32_t{Pixel[2]} << 16 | uint32_t{Pixel[3]} << 24;
    const uint16_t Word = static_cast<uint16_t>((Rgba << 7 & 0x7C00) | (Rgba >> 6 & 0x03E0) | (Rgba >> 19 & 0x001F));
    const uint16_t Opaque = Word == KeyColour ? static_cast<uint16_t>(Word ^ 1) : Word;
    return (Rgba & 0x80000000u) == 0 ? KeyColour : Opaque;
}

#if defined(__SSE2__)
// Four pixels at once, CropPixel's arithmetic in 32-bit lanes; the words come
// back sign-extended so that packing them to 16 bits keeps every bit.
[[gnu::always_inline]] inline __m128i CropFourPixels(const uint8_t* Pixels, __m128i Key)
{
    const __m128i Rgba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Pixels));
    const __m128i Red = _mm_and_si128(_mm_slli_epi32(Rgba, 7), _mm_set1_epi32(0x7C00));
    const __m128i Green = _mm_and_si128(_mm_srli_epi32(Rgba, 6), _mm_set1_epi32(0x03E0));
    const __m128i Blue = _mm_and_si128(_mm_srli_epi32(Rgba, 19), _mm_set1_epi32(0x001F));
    const __m128i Word = _mm_or_si128(_mm_or_si128(Red, Green), Blue);
    const __m128i OnKey = _mm_cmpeq_epi32(Word, Key);
    const __m128i Opaque = _mm_xor_si128(Word, _mm_and_si128(OnKey, _mm_set1_epi32(1)));
    // The arithmetic shift spreads alpha's top bit over the lane: all ones keeps Opaque, zero
    // selects Key.
    const __m128i Shown = _mm_srai_epi32(Rgba, 31);
    const __m128i Result = _mm_or_si128(_mm_and_si128(Shown, Opaque), _mm_andnot_si128(Shown, Key));
    // _mm_packs_epi32 saturates as signed, so a key with bit 15 set, such as 0x8000, would pack to
    // 0x7FFF unless it were first sign-extended to 0xFFFF8000.
    return _mm_srai_epi32(_mm_slli_epi32(Result, 16), 16);
}
#endif

uint16_t* CropRow(const uint8_t* Pixel, uint32_t Width, uint16_t KeyColour, uint16_t* Out)
{
    uint32_t Column = 0;
#if defined(__SSE2__)
    const __m128i Key = _mm_set1_epi32(KeyColour);
    // Each step reads 32 source bytes and writes eight words; the scalar loop below takes the
    // Width % 8 pixels left over.
    for (; Column + 8 <= Width; Column += 8, Pixel += 32, Out += 8)
    {
        const __m128i Words = _mm_packs_epi32(CropFourPixels(Pixel, Key), CropFourPixels(Pixel + 16, Key));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), Words);
    }
#endif
    for (; Column < Width; ++Column, Pixel += 4)
    {
        *Out++ = CropPixel(Pixel, KeyColour);
    }
    // The position after the row's last word, so CropToBitmap can chain rows into one buffer.
    return Out;
}

// A bitmap word after widening to RGBA and cutting back: its unused top bit
// is lost, and an opaque word that then equals the key colour moves off it.
uint16_t WordAsCut(uint16_t Word, uint16_t KeyColour)
{
    // A key word widens to transparent black, which crops back to the key.
    if (Word == KeyColour)
    {
        return KeyColour;
    }
    // Cropping gets each five-bit channel back exactly, because Widen5To8 keeps it in the top five
    // bits. Example: with key 0x7C1F, the word 0xFC1F keeps 0x7C1F, which is the key, so it
    // becomes 0x7C1E.
    const uint16_t Kept = Word & 0x7FFF;
    return Kept == KeyColour ? static_cast<uint16_t>(Kept ^ 1) : Kept;
}

uint8_t Widen5To8(uint32_t Channel)
{
    // Repeats the channel's top bits in the low three: 31 gives 255, 16 gives 132, 0 gives 0.
    return static_cast<uint8_t>(Channel << 3 | Channel >> 2);
}
} // namespace

std::optional<std::vector<uint8_t>> EncodePng(const FImageRgba& Image)
{
    if (Image.Width == 0 || Image.Height == 0 || !HasAllPixels(Image))
    {
        return std::nullopt;
    }
    // stb takes int sizes and a stride of Width * 4, so both must fit in an int.
    if (Image.Width > INT_MAX / 4 || Image.Height > INT_MAX)
    {
        return std::nullopt;
    }
    std::vector<uint8_t> Out;
    const int Width = static_cast<int>(Image.Width);
    if (!stbi_write_png_to_func(AppendToVector, &Out, Width, static_cast<int>(Image.Height), 4, Image.Pixels.data(),
                                Width * 4))
    {
        return std::nullopt;
    }
    return Out;
}

std::optional<FBitmap> CropToBitmap(const FImageRgba& Image, uint32_t X, uint32_t Y, uint32_t Width, uint32_t Height,
                                    uint16_t KeyColour)
{
    // Written as subtractions so X + Width cannot wrap, and X is checked first so Image.Width - X
    // cannot. A zero Width or Height inside the picture gives an empty bitmap.
    if (X > Image.Width || Image.Width - X < Width || Y > Image.Height || Image.Height - Y < Height)
    {
        return std::nullopt;
    }
    if (!HasAllPixels(Image))
    {
        return std::nullopt;
    }
    FBitmap Bitmap;
    Bitmap.Width = Width;
    Bitmap.Height = Height;
    Bitmap.KeyColour = KeyColour;
    // Sized once and written in place: a push per pixel cost more than the
    // conversion itself.
    Bitmap.Pixels.resize(uint64_t{Width} * Height);
    uint16_t* Out = Bitmap.Pixels.data();
    for (uint32_t Row = 0; Row < Height; ++Row)
    {
        // Y + Row stays below Image.Height by the check above, so the 32-bit sum cannot wrap
        // before widening.
        Out = CropRow(Image.Pixels.data() + (uint64_t{Y + Row} * Image.Width + X) * 4, Width, KeyColour, Out);
    }
    return Bitmap;
}

FImageRgba BitmapToRgba(const FBitmap& Bitmap)
{
    FImageRgba Image;
    Image.Width = Bitmap.Width;
    Image.Height = Bitmap.Height;
    const uint64_t PixelCount = uint64_t{Bitmap.Width} * Bitmap.Height;
    // Starts all zero, so key words and pixels past a short Pixels array stay transparent black.
    // Words past Width * Height are ignored.
    Image.Pixels.assign(PixelCount * 4, 0);
    const uint64_t Filled = std::min<uint64_t>(PixelCount, Bitmap.Pixels.size());
    for (uint64_t I = 0; I < Filled; ++I)
    {
        const uint16_t Word = Bitmap.Pixels[I];
        if (Word == Bitmap.KeyColour)
        {
            continue;
        }
        uint8_t* Pixel = Image.Pixels.data() + I * 4;
        Pixel[0] = Widen5To8((Word >> 10) & 0x1F);
        Pixel[1] = Widen5To8((Word >> 5) & 0x1F);
        Pixel[2] = Widen5To8(Word & 0x1F);
        Pixel[3] = 255;
    }
    return Image;
}

bool ShowsBitmapAsCut(const FBitmap& Cut, const FBitmap& Bitmap, uint64_t X, uint64_t Y, bool bMirrorX, bool bMirrorY)
{
    const uint64_t Width = Cut.Width;
    const uint64_t Height = Cut.Height;
    // A Cut whose word count differs from its size never matches.
    if (Cut.Pixels.size() != Width * Height)
    {
        return false;
    }
    const uint16_t KeyColour = Bitmap.KeyColour;
    const uint16_t* Row = Cut.Pixels.data();
    const auto AllKey = [KeyColour](const uint16_t* Pixels, uint64_t Count)
    { return std::all_of(Pixels, Pixels + Count, [KeyColour](uint16_t Word) { return Word == KeyColour; }); };
    // The bitmap's columns and rows that fall inside Cut, clipped at the right and bottom as
    // BlitRgba clips; zero when the origin is off Cut. Example: Cut 4x3 and Bitmap 3x2 at (2, 1)
    // give Columns 2 and Rows 2. Row 0 must then be all key, and rows 1-2 hold bitmap columns 0-1
    // at Cut columns 2-3.
    const uint64_t Columns = X < Width ? std::min<uint64_t>(Bitmap.Width, Width - X) : 0;
    const uint64_t Rows = Y < Height ? std::min<uint64_t>(Bitmap.Height, Height - Y) : 0;
    // The words BitmapToRgba would read; any index past them shows as the key, matching its zero
    // fill.
    const uint64_t Filled = std::min<uint64_t>(uint64_t{Bitmap.Width} * Bitmap.Height, Bitmap.Pixels.size());
    for (uint64_t RowIndex = 0; RowIndex < Height; ++RowIndex, Row += Width)
    {
        if (Columns == 0 || RowIndex < Y || RowIndex - Y >= Rows)
        {
            if (!AllKey(Row, Width))
            {
                return false;
            }
            continue;
        }
        // Mirroring reads the same source row and column that BlitRgba reads, counted from the far
        // end of the whole bitmap, not of the clipped part.
        const uint64_t SourceRow = bMirrorY ? Bitmap.Height - 1 - (RowIndex - Y) : RowIndex - Y;
        // Outside the blitted span the picture stays transparent, so Cut must hold the Bitmap's
        // key there.
        if (!AllKey(Row, X) || !AllKey(Row + X + Columns, Width - X - Columns))
        {
            return false;
        }
        for (uint64_t Column = 0; Column < Columns; ++Column)
        {
            const uint64_t Index = SourceRow * Bitmap.Width + (bMirrorX ? Bitmap.Width - 1 - Column : Column);
            const uint16_t Shown = Index < Filled ? WordAsCut(Bitmap.Pixels[Index], KeyColour) : KeyColour;
            if (Row[X + Column] != Shown)
            {
                return false;
            }
        }
    }
    return true;
}

void BlitRgba(FImageRgba& Sheet, const FImageRgba& Source, uint32_t X, uint32_t Y, bool bMirrorX, bool bMirrorY)
{
    // Does nothing, and reports nothing, when either picture's pixel bytes do not match its size
    // or when the origin lies off the sheet.
    if (!HasAllPixels(Sheet) || !HasAllPixels(Source) || X >= Sheet.Width || Y >= Sheet.Height)
    {
        return;
    }
    const uint32_t Columns = std::min(Source.Width, Sheet.Width - X);
    const uint32_t Rows = std::min(Source.Height, Sheet.Height - Y);
    for (uint32_t Row = 0; Row < Rows; ++Row)
    {
        const uint32_t SourceRow = bMirrorY ? Source.Height - 1 - Row : Row;
        uint8_t* To = Sheet.Pixels.data() + (uint64_t{Y + Row} * Sheet.Width + X) * 4;
        const uint8_t* FromRow = Source.Pixels.data() + uint64_t{SourceRow} * Source.Width * 4;
        if (!bMirrorX)
        {
            std::memcpy(To, FromRow, uint64_t{Columns} * 4);
            continue;
        }
        for (uint32_t Column = 0; Column < Columns; ++Column)
        {
            // When clipped, mirroring draws the source's rightmost columns: a source 5 wide cut to
            // 3 columns takes source columns 4, 3 and 2.
            std::memcpy(To + uint64_t{Column} * 4, FromRow + uint64_t{Source.Width - 1 - Column} * 4, 4);
        }
    }
}

FFrameCorner PlaceMirrored(const FGafFrame& Frame, const FBitmap& Bitmap)
{
    // Wrap-around arithmetic, as the sheets were always laid out with it.
    const uint32_t FrameX = static_cast<uint32_t>(Frame.OffsetX);
    const uint32_t FrameY = static_cast<uint32_t>(Frame.OffsetY);
    const uint32_t HotX = static_cast<uint32_t>(Bitmap.X);
    const uint32_t HotY = static_cast<uint32_t>(Bitmap.Y);
    // Unmirrored, Bitmap.X is added to the frame offset; mirrored, the bitmap's width and Bitmap.X
    // are subtracted. Example: OffsetX 10, width 4 and Bitmap.X 1 give 11 unmirrored and 5
    // mirrored.
    const uint32_t Left = Frame.bMirrorX ? FrameX - Bitmap.Width - HotX : FrameX + HotX;
    const uint32_t Top = Frame.bMirrorY ? FrameY - Bitmap.Height - HotY : FrameY + HotY;
    return {static_cast<int32_t>(Left), static_cast<int32_t>(Top)};
}

std::optional<std::vector<uint8_t>> PngToTga(std::span<const uint8_t> Png, std::span<const uint8_t> PresentTga)
{
    const auto Image = DecodePng(Png);
    if (!Image)
    {
        return std::nullopt;
    }
    return EncodeTgaLikeSource(*Image, PresentTga);
}
