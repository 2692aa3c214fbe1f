#pragma once

// PNG decoding and encoding for the extracted tree, and the conversions
// between its 8-bit RGBA pictures and the game's RGB555 bitmaps.

#include "Resources/Gaf/GafTypes.h"
#include "Resources/Images/ImageRgba.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Decoded pictures are refused above this many pixels (1 GiB of RGBA), far
// beyond any sheet the tools write, so an edited file cannot make the
// decoder allocate without bound.
inline constexpr uint64_t MaxPngPixels = uint64_t{1} << 28;

// Any PNG colour type and depth as 8-bit RGBA, rows top-down; none for
// bytes that are not a PNG, are corrupt, or claim more pixels than the file
// could hold or than MaxPngPixels.
std::optional<FImageRgba> DecodePng(std::span<const uint8_t> Bytes);

// The same picture gives the same bytes every time (the tree records
// hashes of what it writes). None for an empty picture or one whose pixel
// bytes are not Width x Height x 4.
std::optional<std::vector<uint8_t>> EncodePng(const FImageRgba& Image);

// The rectangle as an RGB555 bitmap: pixels with alpha below 128 become the
// key colour, and an opaque pixel that would equal it has its lowest blue
// bit flipped. None when the rectangle does not lie inside the picture.
std::optional<FBitmap> CropToBitmap(const FImageRgba& Image, uint32_t X, uint32_t Y, uint32_t Width, uint32_t Height,
                                    uint16_t KeyColour);

// The key colour becomes transparent black; other words widen to 8 bits.
FImageRgba BitmapToRgba(const FBitmap& Bitmap);

// Whether Cut is what CropToBitmap gives back from a transparent picture of
// Cut's size with BitmapToRgba(Bitmap) blitted (BlitRgba) to (X, Y), found
// without the RGBA pictures in between.
bool ShowsBitmapAsCut(const FBitmap& Cut, const FBitmap& Bitmap, uint64_t X, uint64_t Y, bool bMirrorX, bool bMirrorY);

// Copies Source whole (no blending) to (X, Y) of Sheet, clipped at the
// sheet's right and bottom edges, optionally mirrored.
void BlitRgba(FImageRgba& Sheet, const FImageRgba& Source, uint32_t X, uint32_t Y, bool bMirrorX, bool bMirrorY);

// Where a frame puts the top-left corner of its bitmap.
struct FFrameCorner
{
    int32_t Left = 0;
    int32_t Top = 0;
};

FFrameCorner PlaceMirrored(const FGafFrame& Frame, const FBitmap& Bitmap);

// An edited PNG as a TGA entry in the layout of the entry's present TGA;
// none when the PNG does not decode or the present TGA is not usable.
std::optional<std::vector<uint8_t>> PngToTga(std::span<const uint8_t> Png, std::span<const uint8_t> PresentTga);
