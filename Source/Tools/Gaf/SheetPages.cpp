/*
 * Lays out bitmap pictures on PNG pages for export and writes each page with a JSON record of
 * where every bitmap sits. The layout is either shelves or a grid whose cells line up the bitmaps'
 * hot spots. WriteSheetPages picks the layout, turns away any page past the size limits with an
 * error on the entry, and writes nothing into the JSON when it fails. Places keep input order, so
 * the record's n-th place belongs to the n-th listed bitmap.
 */
#include "Tools/Gaf/SheetPages.h"

#include "Tools/Extract/OutputFiles.h"
#include "Tools/Extract/TreeNames.h"
#include "Tools/ToolImages.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
uint64_t CeilSquareRoot(double Value)
{
    return static_cast<uint64_t>(std::ceil(std::sqrt(Value)));
}

// All four bytes of every pixel start at zero; callers check the size first, so the casts to
// 32-bit sides hold.
FImageRgba BlankImage(uint64_t Width, uint64_t Height)
{
    FImageRgba Image;
    Image.Width = static_cast<uint32_t>(Width);
    Image.Height = static_cast<uint32_t>(Height);
    Image.Pixels.assign(static_cast<size_t>(Width * Height * 4), 0);
    return Image;
}

// Keeps the entry's first error, so later failures never replace it.
void SetError(FExtractedEntry& Entry, std::string Message)
{
    if (Entry.Error.empty())
    {
        Entry.Error = std::move(Message);
    }
}
} // namespace

bool IsSheetSizeAllowed(uint64_t Width, uint64_t Height)
{
    // Each side is checked first, so Width * Height is at most 2^30 and cannot overflow.
    return Width <= MaxSheetSide && Height <= MaxSheetSide && Width * Height <= MaxSheetPixels;
}

std::optional<FPackedSheet> PackSheet(std::span<const FImageRgba> Pictures)
{
    // The width is at least 64, at least the widest picture plus its gap, and at least the square
    // root of 1.15 times the padded area. For example, ten 20x30 pictures pad to 21x31 each, 6510
    // in all, and ceil(sqrt(1.15 * 6510)) makes the sheet 87 wide.
    uint64_t Width = 64;
    uint64_t PaddedArea = 0;
    for (const FImageRgba& Picture : Pictures)
    {
        Width = std::max<uint64_t>(Width, uint64_t{Picture.Width} + 1);
        PaddedArea += (uint64_t{Picture.Width} + 1) * (uint64_t{Picture.Height} + 1);
    }
    Width = std::max<uint64_t>(Width, static_cast<uint32_t>(CeilSquareRoot(1.15 * static_cast<double>(PaddedArea))));
    std::vector<size_t> Order(Pictures.size());
    std::iota(Order.begin(), Order.end(), size_t{0});
    // Tallest first, with equal heights kept in input order.
    std::stable_sort(Order.begin(), Order.end(),
                     [&](size_t A, size_t B) { return Pictures[A].Height > Pictures[B].Height; });
    FPackedSheet Sheet;
    Sheet.Places.resize(Pictures.size());
    uint64_t X = 0;
    uint64_t Y = 0;
    uint64_t ShelfHeight = 0;
    for (const size_t Index : Order)
    {
        // A picture that would pass the right edge starts a new shelf one pixel below the tallest
        // picture on the current one. In the example, four pictures fit at X 0, 21, 42 and 63, and
        // shelves start at Y 0, 31 and 62, for a height of 92.
        if (X + Pictures[Index].Width > Width)
        {
            Y += ShelfHeight + 1;
            X = 0;
            ShelfHeight = 0;
        }
        // Stops laying out shelves as soon as one starts past the side limit.
        if (Y > MaxSheetSide)
        {
            return std::nullopt;
        }
        Sheet.Places[Index] = {static_cast<uint32_t>(X), static_cast<uint32_t>(Y)};
        ShelfHeight = std::max<uint64_t>(ShelfHeight, Pictures[Index].Height);
        X += uint64_t{Pictures[Index].Width} + 1;
    }
    // No pictures, or only zero-height ones, give a 1-pixel-high sheet instead of an empty one.
    const uint64_t Height = Y + ShelfHeight == 0 ? 1 : Y + ShelfHeight;
    if (!IsSheetSizeAllowed(Width, Height))
    {
        return std::nullopt;
    }
    Sheet.Image = BlankImage(Width, Height);
    for (size_t Index = 0; Index < Pictures.size(); ++Index)
    {
        BlitRgba(Sheet.Image, Pictures[Index], Sheet.Places[Index].X, Sheet.Places[Index].Y, false, false);
    }
    return Sheet;
}

std::optional<FPackedSheet> PackGridSheet(std::span<const FImageRgba> Pictures, std::span<const FBitmap> Bitmaps)
{
    if (Pictures.empty() || Pictures.size() != Bitmaps.size())
    {
        return std::nullopt;
    }
    // The cell is the union of every bitmap's box relative to its hot spot. One with X -4 and
    // width 10 spans -4 to 6, another with X -2 and width 20 spans -2 to 18, so the cell is 22
    // wide.
    int64_t Left = Bitmaps[0].X;
    int64_t Top = Bitmaps[0].Y;
    int64_t Right = Left;
    int64_t Bottom = Top;
    for (const FBitmap& Bitmap : Bitmaps)
    {
        Left = std::min<int64_t>(Left, Bitmap.X);
        Top = std::min<int64_t>(Top, Bitmap.Y);
        Right = std::max<int64_t>(Right, int64_t{Bitmap.X} + Bitmap.Width);
        Bottom = std::max<int64_t>(Bottom, int64_t{Bitmap.Y} + Bitmap.Height);
    }
    const uint64_t CellWidth = static_cast<uint64_t>(Right - Left);
    const uint64_t CellHeight = static_cast<uint64_t>(Bottom - Top);
    // Columns is the ceiling of the square root of the count: 5 pictures give 3 columns and 2
    // rows.
    const uint64_t Columns = std::max<uint64_t>(1, CeilSquareRoot(static_cast<double>(Pictures.size())));
    const uint64_t Rows = (Pictures.size() + Columns - 1) / Columns;
    // The sides are checked before the products, which keeps Columns * CellWidth far from
    // overflowing.
    if (CellWidth > MaxSheetSide || CellHeight > MaxSheetSide ||
        !IsSheetSizeAllowed(Columns * CellWidth, Rows * CellHeight))
    {
        return std::nullopt;
    }
    FPackedSheet Sheet;
    Sheet.Image = BlankImage(Columns * CellWidth, Rows * CellHeight);
    for (size_t Index = 0; Index < Pictures.size(); ++Index)
    {
        // Shifting by X - Left puts the point where X is zero at -Left in every cell: 4 in the
        // example, with the first bitmap at 0 and the second at 2.
        const uint64_t X = CellWidth * (Index % Columns) + static_cast<uint64_t>(Bitmaps[Index].X - Left);
        const uint64_t Y = CellHeight * (Index / Columns) + static_cast<uint64_t>(Bitmaps[Index].Y - Top);
        Sheet.Places.push_back({static_cast<uint32_t>(X), static_cast<uint32_t>(Y)});
        BlitRgba(Sheet.Image, Pictures[Index], static_cast<uint32_t>(X), static_cast<uint32_t>(Y), false, false);
    }
    return Sheet;
}

bool WriteSheetPages(FExtractContext& Context, FExtractedEntry& Entry, FJsonWriter& Writer, std::string_view PagePath,
                     std::span<const FImageRgba> AllPictures, std::span<const uint32_t> BitmapNumbers,
                     std::vector<FSheetPlace>* PlacesOut, std::span<const FBitmap> Bitmaps)
{
    std::vector<FImageRgba> Pictures;
    std::vector<FBitmap> PageBitmaps;
    // Numbers count from 1; the grid's hot spots come from the matching source bitmaps when
    // Bitmaps is given.
    for (const uint32_t Number : BitmapNumbers)
    {
        Pictures.push_back(AllPictures[Number - 1]);
        if (!Bitmaps.empty())
        {
            PageBitmaps.push_back(Bitmaps[Number - 1]);
        }
    }
    const auto Sheet = Bitmaps.empty() ? PackSheet(Pictures) : PackGridSheet(Pictures, PageBitmaps);
    if (!Sheet)
    {
        SetError(Entry, fmt::format("the page {} would be larger than {} pixels", PagePath, MaxSheetPixels));
        return false;
    }
    const auto Png = EncodePng(Sheet->Image);
    if (!Png || !WriteOutputFile(Context, Entry, PagePath, *Png))
    {
        SetError(Entry, "cannot encode a page");
        return false;
    }
    // The JSON is written only after the page is saved, so a failure leaves the open object
    // untouched.
    Writer.KeyStringView("Image", LastTreeComponent(PagePath));
    Writer.Key("Places");
    Writer.BeginArray();
    for (size_t Index = 0; Index < BitmapNumbers.size(); ++Index)
    {
        Writer.BeginObject();
        Writer.KeyUnsigned("Bitmap", BitmapNumbers[Index]);
        Writer.KeyUnsigned("X", Sheet->Places[Index].X);
        Writer.KeyUnsigned("Y", Sheet->Places[Index].Y);
        Writer.EndObject();
    }
    Writer.EndArray();
    if (PlacesOut)
    {
        *PlacesOut = Sheet->Places;
    }
    return true;
}
