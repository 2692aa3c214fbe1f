#include "Video/IntroColour.h"

#include <algorithm>
#include <array>

namespace
{
int32_t ToByte(int32_t Sample)
{
    return std::clamp(Sample + 128, 0, 255);
}

// Value >> 16 clamped to 0..255 through a table: the shifted sums of the
// conversion stay within -512..1535.
constexpr int32_t SaturateOffset = 512;
constexpr std::array<uint8_t, 2048> MakeSaturation()
{
    std::array<uint8_t, 2048> Table{};
    for (int32_t Index = 0; Index < 2048; ++Index)
        Table[Index] = static_cast<uint8_t>(std::clamp(Index - SaturateOffset, 0, 255));
    return Table;
}
constexpr std::array<uint8_t, 2048> Saturation = MakeSaturation();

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

FChromaTerms ChromaTerms(int16_t VSample, int16_t USample)
{
    const int32_t Cr = ToByte(VSample) - 128;
    const int32_t Cb = ToByte(USample) - 128;
    return {104597 * Cr, -25675 * Cb - 53279 * Cr, 132201 * Cb};
}

uint32_t ToPixel(int16_t LumaSample, const FChromaTerms& Chroma)
{
    // 76309 x (Y - 16) + 32768, folded into one constant.
    const int32_t Base = 76309 * ToByte(LumaSample) + static_cast<int32_t>(0xFFEDDEB0u);
    return ClampToByte(Base + Chroma.Red) | (ClampToByte(Base + Chroma.Green) << 8) | (ClampToByte(Base + Chroma.Blue) << 16) |
           0xFF000000u;
}

// Chroma planes are a quarter of the luma size rounded up, so c / 4 stays
// inside them for every column of a width that is no multiple of 4.
bool CoversPicture(const FIntroPlane& Plane, uint32_t Width, uint32_t Height)
{
    return Plane.Width >= Width && Plane.Height >= Height &&
           Plane.Samples.size() >= static_cast<size_t>(Plane.Pitch) * Plane.Height && Plane.Pitch >= Plane.Width;
}
} // namespace

bool ConvertIntroPicture(const FIntroDecoder& Decoder, uint32_t Width, uint32_t Height, std::span<uint32_t> Pixels)
{
    const FIntroPlane& LumaPlane = Decoder.GetPlane(0);
    const FIntroPlane& VPlane = Decoder.GetPlane(1);
    const FIntroPlane& UPlane = Decoder.GetPlane(2);
    const uint32_t ChromaWidth = (Width + 3) / 4;
    const uint32_t ChromaHeight = (Height + 3) / 4;
    if (LumaPlane.Width != Width || LumaPlane.Height != Height || !CoversPicture(LumaPlane, Width, Height) ||
        !CoversPicture(VPlane, ChromaWidth, ChromaHeight) || !CoversPicture(UPlane, ChromaWidth, ChromaHeight) ||
        Pixels.size() < static_cast<size_t>(Width) * Height)
        return false;

    for (uint32_t Row = 0; Row < Height; ++Row)
    {
        const int16_t* LumaLine = LumaPlane.Samples.data() + static_cast<size_t>(Row) * LumaPlane.Pitch;
        const int16_t* VLine = VPlane.Samples.data() + static_cast<size_t>(Row / 4) * VPlane.Pitch;
        const int16_t* ULine = UPlane.Samples.data() + static_cast<size_t>(Row / 4) * UPlane.Pitch;
        uint32_t* Out = Pixels.data() + static_cast<size_t>(Row) * Width;
        for (uint32_t Column = 0; Column < Width; Column += 4)
        {
            const FChromaTerms Chroma = ChromaTerms(VLine[Column / 4], ULine[Column / 4]);
            const uint32_t End = std::min(Column + 4, Width);
            for (uint32_t Pixel = Column; Pixel < End; ++Pixel)
                Out[Pixel] = ToPixel(LumaLine[Pixel], Chroma);
        }
    }
    return true;
}
