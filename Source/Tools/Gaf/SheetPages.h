#pragma once

// PNG pages of bitmaps that the animation sheet does not show (font glyphs,
// leftovers), with the JSON record that names the page and places every
// bitmap on it.

#include "Resources/Gaf/GafTypes.h"
#include "Resources/Images/ImageRgba.h"
#include "Tools/Extract/ExtractTypes.h"
#include "Tools/JsonWriter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Pages and sheets are refused beyond these sizes: they come from sizes and
// hot spots in the file, which a hostile GAF can set to anything.
inline constexpr uint64_t MaxSheetSide = 32768;
inline constexpr uint64_t MaxSheetPixels = uint64_t{1} << 26;

struct FSheetPlace
{
    uint32_t X = 0;
    uint32_t Y = 0;
};

struct FPackedSheet
{
    FImageRgba Image;
    // One per input picture, in input order.
    std::vector<FSheetPlace> Places;
};

// True when a picture of that size may be made.
bool IsSheetSizeAllowed(uint64_t Width, uint64_t Height);

// Shelves, tallest pictures first, one pixel apart; none past the limits.
std::optional<FPackedSheet> PackSheet(std::span<const FImageRgba> Pictures);

// Equal cells in which every bitmap's hot-spot origin falls on the same
// point; none past the limits.
std::optional<FPackedSheet> PackGridSheet(std::span<const FImageRgba> Pictures, std::span<const FBitmap> Bitmaps);

// Lays out the listed bitmaps (numbers from 1), writes the page to PagePath
// (relative, with ".png") and its "Image" and "Places" into the open JSON
// object. The grid layout is used when Bitmaps is given. On failure the JSON
// is left untouched and the entry's error says why.
bool WriteSheetPages(FExtractContext& Context, FExtractedEntry& Entry, FJsonWriter& Writer, std::string_view PagePath,
                     std::span<const FImageRgba> AllPictures, std::span<const uint32_t> BitmapNumbers,
                     std::vector<FSheetPlace>* PlacesOut = nullptr, std::span<const FBitmap> Bitmaps = {});
