/*
 * Tests loading and drawing of the menu art. One group loads the demo archive through DemoMenuArt
 * and checks the fonts, the glyph widths and the named animations. Another builds small archives
 * with pieces missing or broken and checks which error LoadMenuArt reports first. The last group
 * checks the extended-glyph rule on hand-built art and checks that DrawText and DrawCreditsLine
 * agree with LayoutGlyphs and keep to their screen area.
 */
#include "FrontEnd/Text/MenuArt.h"
#include "FrontEnd/Text/TextLayout.h"
#include "ScriptedMenuHost.h"
#include "Support/ArchiveBuilder.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/FontBuilder.h"
#include "Support/GafBuilder.h"

#include <gtest/gtest.h>

namespace
{
using MenuTest::DemoMenuArt;

std::vector<uint8_t> DemoEntry(std::string_view Name)
{
    // Exact-name linear search; throwing on no match makes a renamed entry fail the test instead
    // of yielding empty bytes.
    for (const FArchiveFile& File : DemoGame::DataEntries())
    {
        if (File.Name == Name)
        {
            return File.Data;
        }
    }
    throw std::runtime_error("no such demo entry");
}

// A GAF with a bitmap, an animation and FontCount fonts.
std::vector<uint8_t> FontGaf(size_t FontCount)
{
    // Every font is a copy of the same three-glyph test font. The count alone decides acceptance:
    // 0 and 4 fail below, 5 loads.
    Fixture::FGafBuilder Gaf;
    for (const FBitmap& Bitmap : Fixture::MakeGlyphBitmaps(3))
    {
        Gaf.AddBitmap(Bitmap);
    }
    Gaf.AddAnimation(Fixture::SimpleAnimation("one", {1}));
    const std::vector<FGafFont> Fonts(FontCount, Fixture::MakeTestFont(3));
    Gaf.AddItem(Fixture::BuildFontItem(Fonts));
    return Gaf.Build();
}

TEST(MenuArt, LoadsTheDemoArt)
{
    const FMenuArt& Art = DemoMenuArt();
    EXPECT_GE(Art.Fonts.size(), 5u);
    // One width per glyph bitmap, at the same index, equal to that bitmap's width.
    EXPECT_EQ(Art.GlyphWidths.size(), Art.GlyphBitmaps.size());
    for (size_t Index = 0; Index < Art.GlyphBitmaps.size(); ++Index)
    {
        EXPECT_EQ(Art.GlyphWidths[Index], Art.GlyphBitmaps[Index].Width);
    }
    // ASSERT rather than EXPECT, so the test stops before dereferencing a null animation below.
    ASSERT_GE(Art.Pictures.size(), 8u);
    ASSERT_TRUE(Art.Background && Art.Flash && Art.Pointer);
    EXPECT_EQ(Art.Background->Name, "background");
    EXPECT_EQ(Art.Pointer->Name, "pointer");
    EXPECT_EQ(Art.Flash->Name, "flash");
    // The flash frames index the glyph bitmaps.
    for (const FGafFrame& Frame : Art.Flash->Frames)
    {
        EXPECT_LE(Frame.Bitmap, Art.GlyphBitmaps.size());
    }
}

TEST(MenuArt, MissingPiecesAreReportedInOrder)
{
    // The real menu and glyph GAFs are taken from the demo data so each case changes one piece at
    // a time.
    const auto Menu = DemoEntry(MenuGafPath);
    const auto Glyphs = DemoEntry(MenuFontGafPath);
    struct FCase
    {
        const char* Name;
        std::vector<std::pair<std::string_view, std::vector<uint8_t>>> Entries;
        std::string Message;
    };
    // The cases show the order of checks. menu.gaf is checked first, so a broken menu.gaf is
    // reported even when v-menu.gaf is valid. v-menu.gaf is checked next, first for being present
    // and then for its font count, and 0 and 4 fonts give the same message.
    const std::vector<FCase> Cases{
        {"nothing", {}, "Cannot load common\\data\\menu\\menu.gaf"},
        {"menu only", {{MenuGafPath, Menu}}, "Cannot load common\\data\\menu\\v-menu.gaf"},
        {"menu broken",
         {{MenuGafPath, {1, 2, 3}}, {MenuFontGafPath, Glyphs}},
         "Cannot load common\\data\\menu\\menu.gaf"},
        {"four fonts",
         {{MenuGafPath, Menu}, {MenuFontGafPath, FontGaf(4)}},
         "common\\data\\menu\\v-menu.gaf lacks its fonts"},
        {"no fonts",
         {{MenuGafPath, Menu}, {MenuFontGafPath, FontGaf(0)}},
         "common\\data\\menu\\v-menu.gaf lacks its fonts"},
    };
    for (const FCase& Case : Cases)
    {
        Fixture::FArchiveBuilder Builder;
        // An unrelated entry keeps every archive non-empty, so "nothing" means the two menu files
        // are missing, not an empty archive.
        Builder.Add("common\\data\\other.txt", std::string_view("x"));
        for (const auto& [Name, Bytes] : Case.Entries)
        {
            Builder.Add(std::string(Name), Bytes);
        }
        const FResourceArchive Archive = Builder.Open();
        const auto Art = LoadMenuArt(Archive);
        ASSERT_FALSE(Art.has_value()) << Case.Name;
        EXPECT_EQ(Art.error(), Case.Message) << Case.Name;
    }
}

// A menu GAF holding none of the background, flash or pointer animations still loads; those stay
// null, and Pictures holds one entry.
TEST(MenuArt, FiveFontsWithoutOptionalAnimationsLoad)
{
    const FResourceArchive Archive = Fixture::FArchiveBuilder()
                                         .Add(std::string(MenuGafPath), FontGaf(0))
                                         .Add(std::string(MenuFontGafPath), FontGaf(5))
                                         .Open();
    const auto Art = LoadMenuArt(Archive);
    ASSERT_TRUE(Art.has_value()) << Art.error();
    EXPECT_FALSE(Art->Background || Art->Flash || Art->Pointer);
    EXPECT_EQ(Art->Pictures.size(), 1u);
}

// Extended glyphs need font 0 to have a slot 191 whose bitmap is non-zero. With 191 glyphs there
// is no slot 191; with 192 glyphs and bitmap 0 the slot is empty; 192 glyphs with bitmap 1 and 256
// glyphs with bitmap 3 pass. Art with no fonts is false.
TEST(MenuArt, ExtendedGlyphsNeedTheFirstCyrillicCapital)
{
    struct FCase
    {
        size_t Glyphs;
        uint32_t Bitmap;
        bool bExtended;
    };
    for (const FCase& Case : {FCase{191, 1, false}, FCase{192, 0, false}, FCase{192, 1, true}, FCase{256, 3, true}})
    {
        FMenuArt Art;
        Art.Fonts.resize(5);
        Art.Fonts[0].Glyphs.resize(Case.Glyphs);
        // Below 192 glyphs the non-zero bitmap goes on the last slot, 190, to show that a filled
        // slot just below 191 does not count.
        if (Case.Glyphs > 191)
        {
            Art.Fonts[0].Glyphs[191].Bitmap = Case.Bitmap;
        }
        else
        {
            Art.Fonts[0].Glyphs.back().Bitmap = Case.Bitmap;
        }
        EXPECT_EQ(Art.HasExtendedGlyphs(), Case.bExtended) << Case.Glyphs << " " << Case.Bitmap;
    }
    EXPECT_FALSE(FMenuArt{}.HasExtendedGlyphs());
}

TEST(MenuArt, DrawTextUsesTheMenuFontsAndRefusesBadNumbers)
{
    const FMenuArt& Art = DemoMenuArt();
    // Font numbers 0, 6 and 1000 are refused: the start x comes back unchanged and no command is
    // added.
    for (uint64_t Font : {uint64_t{0}, uint64_t{6}, uint64_t{1000}})
    {
        std::vector<FDrawCommand> Commands;
        EXPECT_EQ(Art.DrawText(Commands, Font, 33, 44, "Back"), 33) << Font;
        EXPECT_TRUE(Commands.empty()) << Font;
    }
    std::vector<FDrawCommand> Commands;
    // Font 2 draws with Fonts[1] below, so font numbers count from 1.
    const int32_t EndX = Art.DrawText(Commands, 2, 10, 100, "Back");
    // One command per letter of "Back", all four with a bitmap.
    ASSERT_EQ(Commands.size(), 4u);
    int32_t LayoutEnd = 0;
    const auto Placed = LayoutGlyphs(Art.Fonts[1], "Back", 10, 100, Art.GlyphWidths, {}, &LayoutEnd);
    // The returned end x is the layout's end pen, so callers can chain text after it.
    EXPECT_EQ(EndX, LayoutEnd);
    for (size_t Index = 0; Index < 4; ++Index)
    {
        EXPECT_EQ(Commands[Index].Source, GlyphSource);
        EXPECT_EQ(Commands[Index].Frame.Bitmap, Placed[Index].Bitmap);
        EXPECT_EQ(Commands[Index].X, float(Placed[Index].X));
        // Font 2 is the gold one of the demo: its own colour, unscaled.
        EXPECT_EQ(Commands[Index].Diffuse, 0xFFD040u);
    }
    // The pen moves on from letter to letter.
    EXPECT_GT(Commands[1].X - Commands[0].X, 0.0f);
}

TEST(MenuArt, CreditsLineWrapsAtTheRightEdge)
{
    const FMenuArt& Art = DemoMenuArt();
    // The sentence is long enough to need more than one line in the credits column.
    const auto Commands = Art.DrawCreditsLine("The quick brown fox jumps over the lazy dog again and again");
    ASSERT_FALSE(Commands.empty());
    float MaxY = 0;
    for (const FDrawCommand& Command : Commands)
    {
        // Every glyph starts within x 380 to below 640, so wrapping keeps the line inside that
        // column.
        EXPECT_GE(Command.X, 380.0f);
        EXPECT_LT(Command.X, 640.0f);
        MaxY = std::max(MaxY, Command.Y);
    }
    EXPECT_GT(MaxY, Commands.front().Y) << "a long credits line goes on below";
}
} // namespace
