// The panel's fonts as the level loop uses them: texts in a named font, the
// text screens, the briefing page written out letter by letter and its tiled
// background.

#include "CommandText.h"
#include "FrontEnd/Hud/Panel.h"
#include "PanelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace PanelFixture;

class PanelText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Archive = PanelArchive().Open();
        auto Loaded = LoadPanel(Archive);
        ASSERT_TRUE(Loaded) << Loaded.error();
        Panel = std::move(*Loaded);
    }

    FResourceArchive Archive;
    FPanel Panel;
};

TEST_F(PanelText, DrawTextPicksTheSheetAndFont)
{
    const FTextColour Red{255, 0xFF0000, 0x000010};
    std::vector<FDrawCommand> Commands;
    int32_t EndX = 0;
    Panel.DrawText(Commands, EPanelSheet::Bonus, 6, 10, 50, "12", Red, {}, &EndX);
    ASSERT_EQ(Commands.size(), 2u);
    EXPECT_EQ(Commands[0].Source, uint8_t(EPanelSheet::Bonus));
    EXPECT_EQ(Commands[0].Frame.Bitmap, GlyphOf('1'));
    EXPECT_EQ(Commands[1].X, 14);
    EXPECT_EQ(Commands[0].Diffuse, 0xFF0000u);
    EXPECT_EQ(Commands[0].Specular, 0x000010u);
    EXPECT_EQ(EndX, 18);

    // Wrapped at x 20: the second word goes to the next line (line height 8
    // plus the proportional font's line gap of 1).
    Commands.clear();
    Panel.DrawText(Commands, EPanelSheet::Panel, 1, 10, 50, "12 34", Red, {20});
    EXPECT_THAT(DescribeCommands(Commands), ::testing::ElementsAre(TextLine("12", 10, 50), TextLine("34", 10, 59)));

    // Font 0, a font past the list, and the panel list's fourth font.
    for (auto [Sheet, Font] : {std::pair{EPanelSheet::Panel, 0u}, {EPanelSheet::Bonus, 7u}, {EPanelSheet::Panel, 4u}})
    {
        Commands.clear();
        Panel.DrawText(Commands, Sheet, Font, 0, 0, "12", Red);
        EXPECT_TRUE(Commands.empty()) << Font;
    }
}

TEST_F(PanelText, ScreenTextStandsBelowTheFontsSixthWord)
{
    // Font 4 of v-bonus.gaf has 13 as its sixth word.
    const std::vector<FDrawCommand> Commands = Panel.DrawScreenText("10", 200);
    EXPECT_THAT(DescribeCommands(Commands), ::testing::ElementsAre(TextLine("10", 200, 113)));
    EXPECT_EQ(Commands[0].Source, uint8_t(EPanelSheet::Bonus));
}

TEST_F(PanelText, TextPageWritesItselfOut)
{
    const std::string Text = "12\n3\t4";
    // Margin 64 at 640 wide; a newline drops 25; a tab moves to the next
    // multiple of 64 before the tab's own layout step (here 8 x 4 = 32).
    EXPECT_THAT(DescribeCommands(Panel.BuildTextPage(Text, 100, 640)),
                ::testing::ElementsAre(TextLine("12", 64, 80), TextLine("3", 64, 105), TextLine("4", 160, 105)));
    EXPECT_THAT(DescribeCommands(Panel.BuildTextPage(Text, 4, 640)),
                ::testing::ElementsAre(TextLine("12", 64, 80), TextLine("3", 64, 105)));
    EXPECT_TRUE(Panel.BuildTextPage(Text, 0, 640).empty());
    EXPECT_THAT(DescribeCommands(Panel.BuildTextPage("1", 1, 854)), ::testing::ElementsAre(TextLine("1", 85, 80)));
}

TEST_F(PanelText, TiledPatternFillsTheScreenTwice)
{
    const std::vector<FDrawCommand> Commands = Panel.BuildTiledPattern(640);
    // Rows from 16 while y + 32 < 480, tiles from 32 while x + 32 < 640.
    ASSERT_EQ(Commands.size(), 2u * 14 * 18);
    EXPECT_EQ(DescribePicture(Commands.front()), fmt::format("O{}@32,16", uint32_t(BriefingTile)));
    EXPECT_EQ(DescribePicture(Commands[14 * 18 - 1]), fmt::format("O{}@576,432", uint32_t(BriefingTile)));
    EXPECT_EQ(DescribePicture(Commands[14 * 18]), DescribePicture(Commands.front()));

    FBitmap& Tile = Panel.OverlayBitmaps[BriefingTile - 1];
    Tile.Height = 463;
    EXPECT_EQ(Panel.BuildTiledPattern(640).size(), 2u * 18);
    Tile.Height = 464;
    EXPECT_TRUE(Panel.BuildTiledPattern(640).empty());
    Tile.Height = 32;
    EXPECT_TRUE(Panel.BuildTiledPattern(64).empty());
}

TEST_F(PanelText, FontsWithExtremeMetricsStillDrawEveryGlyph)
{
    FPanelStatus Status;
    Status.SurpriseActive = true;
    Status.SurpriseTimesMs = {65000};
    FRandom Random;
    const std::string Page(300, '\t');
    const size_t PanelCommands = Panel.Draw(Status, {}, 640, Random).size();
    const size_t HelpCommands = Panel.BuildHelpOverlay(640).size();
    const size_t PageCommands = Panel.BuildTextPage(Page + "1\n2", 1000, 640).size();
    const size_t ScreenCommands = Panel.DrawScreenText("12 34 56", 0).size();
    for (auto* Fonts : {&Panel.PanelFonts, &Panel.BonusFonts})
    {
        for (FGafFont& Font : *Fonts)
        {
            Font.Flags = 1;
            Font.Advance = std::numeric_limits<int32_t>::max();
            Font.CharSpacing = std::numeric_limits<int32_t>::max();
            Font.LineHeight = std::numeric_limits<int32_t>::max();
            Font.LineGap = std::numeric_limits<int32_t>::max();
            Font.Baseline = std::numeric_limits<int32_t>::max();
            for (FGafGlyph& Glyph : Font.Glyphs)
            {
                Glyph.OffsetX = Glyph.OffsetY = std::numeric_limits<int32_t>::min();
            }
        }
    }
    for (FBitmap& Bitmap : Panel.PanelBitmaps)
    {
        Bitmap.X = Bitmap.Y = std::numeric_limits<int32_t>::min();
    }
    Panel.PanelGlyphWidths.assign(Panel.PanelGlyphWidths.size(), 0xFFFFFFFF);
    Panel.BonusGlyphWidths.assign(Panel.BonusGlyphWidths.size(), 0xFFFFFFFF);
    EXPECT_EQ(Panel.Draw(Status, {}, 640, Random).size(), PanelCommands);
    EXPECT_EQ(Panel.BuildHelpOverlay(640).size(), HelpCommands);
    EXPECT_EQ(Panel.BuildTextPage(Page + "1\n2", 1000, 640).size(), PageCommands);
    EXPECT_EQ(Panel.DrawScreenText("12 34 56", 0).size(), ScreenCommands);
}
} // namespace
