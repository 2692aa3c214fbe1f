/*
 * Turns the decoder's signed Y, V and U planes into packed 32-bit pixels, with red in the low byte
 * and alpha fixed at 255. ConvertIntroPicture first checks every plane and the output buffer. It
 * then walks the rows. On each fourth row, SpreadChromaTerms computes the red, green and blue
 * chroma terms of one chroma row into a shared Terms buffer. ConvertRow then adds each luma
 * sample's base value to those terms. With SSE2 a row goes eight pixels at a time and the scalar
 * ToPixel finishes the remainder; both paths shift by 16 and clamp to 0..255.
 */
#include "Video/IntroColour.h"

#include <algorithm>
#include <array>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Shifts a signed sample into the displayed 0..255 range and clamps it: -200 gives 0, 10 gives 138
// and 200 gives 255.
int32_t ToByte(int32_t Sample)
{
    return std::clamp(Sample + 128, 0, 255);
}

// Value >> 16 clamped to 0..255 through a table: the shifted sums of the
// conversion stay within -512..1535.
constexpr int32_t SaturateOffset = 512;
// Index i holds i - 512 clamped, so index 509 (value -3) gives 0 and index 812 (value 300) gives
// 255.
constexpr std::array<uint8_t, 2048> MakeSaturation()
{
    std::array<uint8_t, 2048> Table{};
    for (int32_t Index = 0; Index < 2048; ++Index)
    {
        Table[Index] = static_cast<uint8_t>(std::clamp(Index - SaturateOffset, 0, 255));
    }
    return Table;
}
constexpr std::array<uint8_t, 2048> Saturation = MakeSaturation();

// Value is fixed point with 16 fraction bits, and the arithmetic shift floors, so 8579376 gives
// 130. The shifted value must stay within -512..1535 for the index to stay inside the table.
uint32_t ClampToByte(int32_t Value)
{
    return Saturation[static_cast<uint32_t>((Value >> 16) + SaturateOffset)];
}

// The chroma terms shared by the four pixels of a chroma sample.
struct FChromaTerms
{
    int32_t Red;
    int32_t Green;
    int32_t Blue;
};

// Both samples go through ToByte and back down by 128, so Cr and Cb lie in -128..127. A zero
// sample gives zero terms and so a grey pixel.
FChromaTerms ChromaTerms(int16_t VSample, int16_t USample)
{
    const int32_t Cr = ToByte(VSample) - 128;
    const int32_t Cb = ToByte(USample) - 128;
    return {104597 * Cr, -25675 * Cb - 53279 * Cr, 132201 * Cb};
}

// With zero chroma terms, a luma sample of 0 (byte 128) gives a base of 8579376, which is 130
// after the shift, so every channel is 130.
uint32_t ToPixel(int16_t LumaSample, const FChromaTerms& Chroma)
{
    // 76309 x (Y - 16) + 32768, folded into one constant.
    const int32_t Base = 76309 * ToByte(LumaSample) + static_cast<int32_t>(0xFFEDDEB0u);
    return ClampToByte(Base + Chroma.Red) | (ClampToByte(Base + Chroma.Green) << 8) |
           (ClampToByte(Base + Chroma.Blue) << 16) | 0xFF000000u;
}

// Chroma planes are a quarter of the luma size rounded up, so c / 4 stays
// inside them for every column of a width that is no multiple of 4.
bool CoversPicture(const FIntroPlane& Plane, uint32_t Width, uint32_t Height)
{
    // Requires Samples to hold Pitch x Height and Pitch to be at least Width, so each row below
    // Height can be read for Width samples without leaving the vector.
    return Plane.Width >= Width && Plane.Height >= Height &&
           Plane.Samples.size() >= static_cast<size_t>(Plane.Pitch) * Plane.Height && Plane.Pitch >= Plane.Width;
}
// The chroma terms of one chroma row, repeated for each of the Width luma
// columns that share them; computed once for the four luma rows that use them.
void SpreadChromaTerms(const int16_t* VLine, const int16_t* ULine, uint32_t Width, std::vector<int32_t>& Terms)
{
    // Terms holds three runs of Width values, red then green then blue; ConvertRow and
    // ConvertEightAtATime index this layout with offsets of Width and 2 x Width.
    int32_t* Red = Terms.data();
    int32_t* Green = Red + Width;
    int32_t* Blue = Green + Width;
    for (uint32_t Column = 0; Column < Width; ++Column)
    {
        // Each chroma sample serves four luma columns. With Width 10, columns 8 and 9 both read
        // chroma column 2, which the chroma width of (10 + 3) / 4 = 3 covers.
        const FChromaTerms Chroma = ChromaTerms(VLine[Column / 4], ULine[Column / 4]);
        Red[Column] = Chroma.Red;
        Green[Column] = Chroma.Green;
        Blue[Column] = Chroma.Blue;
    }
}

#if defined(__SSE2__)
// Eight pixels at once with the scalar arithmetic in 32-bit lanes: the
// packs saturate exactly as ClampToByte does.
uint32_t ConvertEightAtATime(const int16_t* LumaLine, const int32_t* Terms, uint32_t Width, uint32_t* Out)
{
    // Returns how many columns it converted, the largest multiple of 8 not above Width, so
    // ConvertRow carries on from there; Width 10 gives 8.
    const __m128i Zero = _mm_setzero_si128();
    const __m128i Max = _mm_set1_epi16(255);
    const __m128i Offset = _mm_set1_epi16(128);
    const __m128i LowFactor = _mm_set1_epi32(76309 - 65536);
    const __m128i Bias = _mm_set1_epi32(static_cast<int32_t>(0xFFEDDEB0u));
    const __m128i Alpha = _mm_set1_epi16(255);
    const auto Load = [](const int32_t* From) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(From)); };
    const auto Channel = [&](const __m128i& BaseLow, const __m128i& BaseHigh, const int32_t* From)
    {
        return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(BaseLow, Load(From)), 16),
                               _mm_srai_epi32(_mm_add_epi32(BaseHigh, Load(From + 4)), 16));
    };
    uint32_t Column = 0;
    for (; Column + 8 <= Width; Column += 8)
    {
        const __m128i Samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(LumaLine + Column));
        // The saturating add followed by the clamp to 0..255 matches ToByte for every 16-bit
        // sample.
        const __m128i Luma = _mm_min_epi16(_mm_max_epi16(_mm_adds_epi16(Samples, Offset), Zero), Max);
        // 76309 x luma + bias, as 65536 x luma + 10773 x luma + bias.
        const __m128i LumaLow = _mm_unpacklo_epi16(Luma, Zero);
        const __m128i LumaHigh = _mm_unpackhi_epi16(Luma, Zero);
        // The luma lanes have a zero upper half, so the multiply-add yields luma x 10773 alone.
        // 10773 fits a signed 16-bit factor, which 76309 would not.
        const __m128i BaseLow =
            _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(LumaLow, 16), _mm_madd_epi16(LumaLow, LowFactor)), Bias);
        const __m128i BaseHigh =
            _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(LumaHigh, 16), _mm_madd_epi16(LumaHigh, LowFactor)), Bias);
        const __m128i Red = Channel(BaseLow, BaseHigh, Terms + Column);
        const __m128i Green = Channel(BaseLow, BaseHigh, Terms + Width + Column);
        const __m128i Blue = Channel(BaseLow, BaseHigh, Terms + 2 * Width + Column);
        // Packing red with blue and green with alpha saturates each lane to 0..255. The byte and
        // then 16-bit interleaves put R, G, B and A of each pixel side by side, four pixels per
        // store.
        const __m128i RedBlue = _mm_packus_epi16(Red, Blue);
        const __m128i GreenAlpha = _mm_packus_epi16(Green, Alpha);
        const __m128i RedGreen = _mm_unpacklo_epi8(RedBlue, GreenAlpha);
        const __m128i BlueAlpha = _mm_unpackhi_epi8(RedBlue, GreenAlpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + Column), _mm_unpacklo_epi16(RedGreen, BlueAlpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + Column + 4), _mm_unpackhi_epi16(RedGreen, BlueAlpha));
    }
    return Column;
}
#endif

void ConvertRow(const int16_t* LumaLine, const std::vector<int32_t>& Terms, uint32_t Width, uint32_t* Out)
{
    uint32_t Column = 0;
#if defined(__SSE2__)
    Column = ConvertEightAtATime(LumaLine, Terms.data(), Width, Out);
#endif
    for (; Column < Width; ++Column)
    {
        // Finishes the columns the vector loop left, or the whole row without SSE2.
        Out[Column] = ToPixel(LumaLine[Column], {Terms[Column], Terms[Width + Column], Terms[2 * Width + Column]});
    }
}
} // namespace

bool ConvertIntroPicture(const FIntroDecoder& Decoder, uint32_t Width, uint32_t Height, std::span<uint32_t> Pixels)
{
    const FIntroPlane& LumaPlane = Decoder.GetPlane(0);
    const FIntroPlane& VPlane = Decoder.GetPlane(1);
    const FIntroPlane& UPlane = Decoder.GetPlane(2);
    // Rounded up the same way the decoder sizes its chroma planes: width 10 needs 3 chroma
    // columns.
    const uint32_t ChromaWidth = (Width + 3) / 4;
    const uint32_t ChromaHeight = (Height + 3) / 4;
    // Every check runs before anything is written, so on false the pixels are untouched.
    if (LumaPlane.Width != Width || LumaPlane.Height != Height || !CoversPicture(LumaPlane, Width, Height) ||
        !CoversPicture(VPlane, ChromaWidth, ChromaHeight) || !CoversPicture(UPlane, ChromaWidth, ChromaHeight) ||
        Pixels.size() < static_cast<size_t>(Width) * Height)
    {
        return false;
    }

    // One buffer is reused for all rows; it holds the terms of the current chroma row.
    std::vector<int32_t> Terms(static_cast<size_t>(Width) * 3);
    for (uint32_t Row = 0; Row < Height; ++Row)
    {
        // Luma rows 4k to 4k+3 share chroma row k, so the terms are refreshed only when a new
        // group of four starts.
        if (Row % 4 == 0)
        {
            SpreadChromaTerms(VPlane.Samples.data() + static_cast<size_t>(Row / 4) * VPlane.Pitch,
                              UPlane.Samples.data() + static_cast<size_t>(Row / 4) * UPlane.Pitch, Width, Terms);
        }
        // Output rows are packed Width pixels apart, while plane rows are Pitch samples apart.
        ConvertRow(LumaPlane.Samples.data() + static_cast<size_t>(Row) * LumaPlane.Pitch, Terms, Width,
                   Pixels.data() + static_cast<size_t>(Row) * Width);
    }
    return true;
}
