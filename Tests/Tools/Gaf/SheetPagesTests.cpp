/*
 * Tests the sheet packers and the page writer. PackSheet places pictures on shelves; PackGridSheet
 * puts bitmaps in equal cells with their hot spots aligned; WriteSheetPages writes a packed page
 * as a PNG and records each listed picture's place in the open JSON object. Checks go by the page
 * size and each picture's place, kept in input order. The writer must add nothing to the JSON when
 * the file cannot be written.
 */
#include "Tools/Gaf/SheetPages.h"
#include "Tools/JsonValue.h"
#include "Tools/ToolImages.h"

#include "Support/BitmapBuilders.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Every byte, alpha included, equals Shade, so a page's first byte tells which picture landed at
// its top left.
FImageRgba Picture(uint32_t Width, uint32_t Height, uint8_t Shade = 200)
{
    FImageRgba Image;
    Image.Width = Width;
    Image.Height = Height;
    Image.Pixels.assign(size_t{Width} * Height * 4, Shade);
    return Image;
}

// Picture sizes in, and the expected page size and per-picture places out, in input order.
struct FPlaceCase
{
    std::vector<std::pair<uint32_t, uint32_t>> Sizes;
    uint32_t PageWidth;
    uint32_t PageHeight;
    std::vector<std::pair<uint32_t, uint32_t>> Places;
};
} // namespace

TEST(PackSheet, PacksShelvesTallestFirst)
{
    // The shown cases leave a one-pixel gap after each picture. In case two, 10 + 1 puts the
    // second picture at 11. In case three, 40 + 1 + 30 exceeds 64, so a new shelf starts at 8 + 1
    // = 9, giving height 17. In the last case the 4-high picture goes first and the 200-wide one
    // drops to 5, on a page 201 wide.
    const FPlaceCase Cases[] = {
        {{{10, 10}}, 64, 10, {{0, 0}}},
        {{{10, 20}, {30, 5}}, 64, 20, {{0, 0}, {11, 0}}},
        {{{40, 8}, {30, 8}}, 64, 17, {{0, 0}, {0, 9}}},
        // Equal heights keep their order; a taller later one goes first.
        {{{5, 4}, {5, 4}, {5, 9}}, 64, 9, {{6, 0}, {12, 0}, {0, 0}}},
        {{{200, 3}, {4, 4}}, 201, 8, {{0, 5}, {0, 0}}},
    };
    for (const FPlaceCase& Case : Cases)
    {
        std::vector<FImageRgba> Pictures;
        for (const auto& [Width, Height] : Case.Sizes)
        {
            Pictures.push_back(Picture(Width, Height));
        }
        const auto Sheet = PackSheet(Pictures);
        ASSERT_TRUE(Sheet);
        EXPECT_EQ(Sheet->Image.Width, Case.PageWidth);
        EXPECT_EQ(Sheet->Image.Height, Case.PageHeight);
        ASSERT_EQ(Sheet->Places.size(), Case.Places.size());
        for (size_t Index = 0; Index < Case.Places.size(); ++Index)
        {
            EXPECT_EQ(Sheet->Places[Index].X, Case.Places[Index].first) << Index;
            EXPECT_EQ(Sheet->Places[Index].Y, Case.Places[Index].second) << Index;
        }
    }
}

TEST(PackGridSheet, AlignsHotSpotsInEqualCells)
{
    const std::vector<FBitmap> Bitmaps = {Fixture::SolidBitmap(4, 4, 1, 0, 0), Fixture::SolidBitmap(4, 4, 2, -5, -10),
                                          Fixture::SolidBitmap(2, 2, 3, 0, 0)};
    std::vector<FImageRgba> Pictures;
    for (const FBitmap& Bitmap : Bitmaps)
    {
        Pictures.push_back(BitmapToRgba(Bitmap));
    }
    const auto Sheet = PackGridSheet(Pictures, Bitmaps);
    ASSERT_TRUE(Sheet);
    // Cells of 9 x 14 (from -5 to 4 and -10 to 4), two columns, two rows.
    EXPECT_EQ(Sheet->Image.Width, 18u);
    EXPECT_EQ(Sheet->Image.Height, 28u);
    // Cell 0's pivot lies at (5, 10), so a bitmap at (0, 0) is placed there. Bitmap 1 at (-5, -10)
    // lands at cell 1's left edge, 9 + 5 - 5 = 9, and its top, 0. Bitmap 2 wraps to row 2, at 14 +
    // 10 = 24.
    EXPECT_EQ(Sheet->Places[0].X, 5u);
    EXPECT_EQ(Sheet->Places[0].Y, 10u);
    EXPECT_EQ(Sheet->Places[1].X, 9u);
    EXPECT_EQ(Sheet->Places[1].Y, 0u);
    EXPECT_EQ(Sheet->Places[2].X, 5u);
    EXPECT_EQ(Sheet->Places[2].Y, 24u);
}

TEST(PackGridSheet, RefusesHotSpotsThatWouldAskForHugePages)
{
    // The hot spots span about four billion pixels each way, so the cell size cannot be met and
    // packing must fail.
    const std::vector<FBitmap> Bitmaps = {Fixture::SolidBitmap(1, 1, 1, -2000000000, 0),
                                          Fixture::SolidBitmap(1, 1, 2, 2000000000, 2000000000)};
    const std::vector<FImageRgba> Pictures = {BitmapToRgba(Bitmaps[0]), BitmapToRgba(Bitmaps[1])};
    EXPECT_FALSE(PackGridSheet(Pictures, Bitmaps));
}

TEST(WriteSheetPages, WritesThePageAndItsPlacesOrLeavesTheJsonUntouched)
{
    Fixture::FTempFolder Folder;
    FExtractContext Context;
    Context.Root = Folder.Path();
    const std::vector<FImageRgba> All = {Picture(3, 3, 10), Picture(5, 2, 20), Picture(2, 7, 30)};
    // Listed numbers count from 1. 3 is All[2], the 2 x 7 picture of shade 30, and it comes first
    // in Places because it is listed first.
    const std::vector<uint32_t> Listed = {3, 1};

    FExtractedEntry Entry;
    FJsonWriter Writer;
    Writer.BeginObject();
    std::vector<FSheetPlace> Places;
    ASSERT_TRUE(WriteSheetPages(Context, Entry, Writer, "Gaf/Font1.png", All, Listed, &Places));
    Writer.EndObject();
    const auto Document = ParseJson(Writer.Text);
    ASSERT_TRUE(Document);
    EXPECT_EQ(FindJsonMember(*Document, "Image").String, "Font1.png");
    const FJsonValue& First = GetJsonItem(FindJsonMember(*Document, "Places"), 0);
    EXPECT_EQ(FindJsonMember(First, "Bitmap").Number, 3);
    ASSERT_EQ(Places.size(), 2u);
    EXPECT_EQ(FindJsonMember(First, "X").Number, Places[0].X);
    const auto Png = Fixture::ReadWholeFile(Folder / "Gaf/Font1.png");
    const auto Page = DecodePng(Png);
    ASSERT_TRUE(Page);
    // Bitmap 3 (shade 30) is the tallest and sits at the top left.
    EXPECT_EQ(Page->Pixels[0], 30);
    ASSERT_EQ(Entry.Files.size(), 1u);

    // A folder where the PNG should go makes the write fail. The writer must be left exactly as it
    // was, and the error must name the path.
    std::filesystem::create_directories(Folder / "Gaf/Taken.png");
    FExtractedEntry Failed;
    FJsonWriter Untouched;
    Untouched.BeginObject();
    EXPECT_FALSE(WriteSheetPages(Context, Failed, Untouched, "Gaf/Taken.png", All, Listed));
    Untouched.EndObject();
    EXPECT_EQ(Untouched.Text, "{}\n");
    EXPECT_EQ(Failed.Error, "cannot write Gaf/Taken.png");
}
