#include "Tools/ToolImages.h"

#include <png.h>

#include <cstring>

namespace
{
constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Deflate cannot expand data by more than about 1032 to 1; a header that
// claims more rows than the compressed bytes could give is refused before
// the decoder allocates for it.
constexpr uint64_t MaxDeflateExpansion = 1032;

bool HasPngSignature(std::span<const uint8_t> Bytes)
{
    return Bytes.size() >= sizeof(PngSignature) && std::memcmp(Bytes.data(), PngSignature, sizeof(PngSignature)) == 0;
}

uint32_t ReadPngWord(const uint8_t* Bytes)
{
    return uint32_t{Bytes[0]} << 24 | uint32_t{Bytes[1]} << 16 | uint32_t{Bytes[2]} << 8 | uint32_t{Bytes[3]};
}

// Every chunk up to IEND lies within the file: a few bytes that claim a
// chunk of gigabytes are refused before any decoder sizes a buffer by them.
bool HasChunksWithinFile(std::span<const uint8_t> Bytes)
{
    constexpr size_t ChunkFrame = 12;
    size_t Offset = sizeof(PngSignature);
    while (Offset < Bytes.size())
    {
        const size_t Left = Bytes.size() - Offset;
        if (Left < ChunkFrame)
        {
            return false;
        }
        const uint32_t Length = ReadPngWord(Bytes.data() + Offset);
        if (Length > Left - ChunkFrame)
        {
            return false;
        }
        if (std::memcmp(Bytes.data() + Offset + 4, "IEND", 4) == 0)
        {
            return true;
        }
        Offset += ChunkFrame + Length;
    }
    return true;
}

bool IsPlausiblePngSize(uint64_t Width, uint64_t Height, size_t FileSize)
{
    if (Width == 0 || Height == 0 || Width * Height > MaxPngPixels)
    {
        return false;
    }
    // The least a row can take: one filter byte and one bit a pixel.
    const uint64_t LeastRawBytes = Height * (1 + (Width + 7) / 8);
    return LeastRawBytes <= (FileSize + 64) * MaxDeflateExpansion;
}

struct FPngSource
{
    std::span<const uint8_t> Bytes;
    size_t Position = 0;
};

void ReadPngSource(png_structp Png, png_bytep Out, size_t Count)
{
    auto* Source = static_cast<FPngSource*>(png_get_io_ptr(Png));
    if (Count > Source->Bytes.size() - Source->Position)
    {
        png_error(Png, "the file ends early");
    }
    std::memcpy(Out, Source->Bytes.data() + Source->Position, Count);
    Source->Position += Count;
}

// The caller's answer is the missing picture; libpng's own report on stderr
// would only repeat it.
[[noreturn]] void OnPngError(png_structp Png, png_const_charp)
{
    png_longjmp(Png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Every colour type and depth as 8-bit RGBA: palettes and grey expanded,
// transparency keys made alpha, 16-bit samples cut to their high byte. No
// gamma is applied: the pixels are the file's own numbers.
void AskForRgba8(png_structp Png)
{
    png_set_expand(Png);
    png_set_strip_16(Png);
    png_set_gray_to_rgb(Png);
    png_set_add_alpha(Png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(Png);
}

// libpng reports errors by a long jump back here; every object with a
// destructor (the picture and its row pointers) lives in the caller, so the
// jump skips none.
bool ReadPngPixels(png_structp Png, png_infop Info, size_t FileSize, FImageRgba& Image, std::vector<png_bytep>& Rows)
{
    if (setjmp(png_jmpbuf(Png)))
    {
        return false;
    }
    png_read_info(Png, Info);
    const png_uint_32 Width = png_get_image_width(Png, Info);
    const png_uint_32 Height = png_get_image_height(Png, Info);
    if (!IsPlausiblePngSize(Width, Height, FileSize))
    {
        return false;
    }
    AskForRgba8(Png);
    png_read_update_info(Png, Info);
    const size_t RowBytes = size_t{Width} * 4;
    if (png_get_rowbytes(Png, Info) != RowBytes)
    {
        return false;
    }
    Image.Width = Width;
    Image.Height = Height;
    Image.Pixels.resize(RowBytes * Height);
    Rows.resize(Height);
    for (png_uint_32 Row = 0; Row < Height; ++Row)
    {
        Rows[Row] = Image.Pixels.data() + size_t{Row} * RowBytes;
    }
    png_read_image(Png, Rows.data());
    return true;
}
} // namespace

std::optional<FImageRgba> DecodePng(std::span<const uint8_t> Bytes)
{
    if (!HasPngSignature(Bytes) || !HasChunksWithinFile(Bytes))
    {
        return std::nullopt;
    }
    png_structp Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
    if (Info == nullptr)
    {
        png_destroy_read_struct(&Png, nullptr, nullptr);
        return std::nullopt;
    }
    // Damaged checksums are read through, as picture editors do.
    png_set_crc_action(Png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(Png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_benign_errors(Png, 1);
    FPngSource Source{Bytes, 0};
    png_set_read_fn(Png, &Source, ReadPngSource);
    FImageRgba Image;
    std::vector<png_bytep> Rows;
    const bool bRead = ReadPngPixels(Png, Info, Bytes.size(), Image, Rows);
    png_destroy_read_struct(&Png, &Info, nullptr);
    if (!bRead)
    {
        return std::nullopt;
    }
    return Image;
}
