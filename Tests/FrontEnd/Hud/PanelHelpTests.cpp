// The panel help overlay: labels with leader lines to the parts they name.

#include "CommandText.h"
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelHelp.h"
#include "PanelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace PanelFixture;
using Lines = std::vector<std::string>;

// Builds the text that DescribeCommands gives for a line piece, "C2@X,Y", with " sWxH" added
// unless the piece is 1 by 1; for example, Line(240, 29, 1, 3) gives "C2@240,29 s1x3" and Line(5,
// 5, 1, 1) gives "C2@5,5".
std::string Line(int X, int Y, int Width, int Height)
{
    return fmt::format("C2@{},{}{}", X, Y, Width == 1 && Height == 1 ? "" : fmt::format(" s{}x{}", Width, Height));
}

class PanelHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp stops the test body from running, so every test below starts
        // with a loaded panel.
        Archive = PanelArchive().Open();
        auto Loaded = LoadPanel(Archive);
        ASSERT_TRUE(Loaded) << Loaded.error();
        Panel = std::move(*Loaded);
    }

    FResourceArchive Archive;
    FPanel Panel;
};

TEST_F(PanelHelp, LeaderLinesEndInCrossesOnTheirParts)
{
    const Lines Overlay = DescribeCommands(Panel.BuildHelpOverlay(640));
    // ENERGY: the line first, the label after it at (M - 72, 80); the
    // cross is centred on (240, 30).
    EXPECT_THAT(std::vector(Overlay.begin(), Overlay.begin() + 6),
                ::testing::ElementsAre(Line(225, 80, 16, 1), Line(225, 30, 1, 51), Line(225, 30, 16, 1),
                                       Line(239, 30, 3, 1), Line(240, 29, 1, 3), TextLine("ENERGY", 248, 80)));
    // AMMUNITIONS: the label first; its line starts 8 pixels after it.
    const auto Ammunition = std::find(Overlay.begin(), Overlay.end(), TextLine("AMMUNITIONS", 350, 80));
    ASSERT_NE(Ammunition, Overlay.end());
    // Each label letter is taken as 5 pixels wide, so AMMUNITIONS ends at 350 + 55 = 405; its line
    // starts at 413 and runs to x 500 inclusive, which makes it 88 wide.
    const int LabelEnd = 350 + 11 * 5;
    EXPECT_EQ(*(Ammunition + 1), Line(LabelEnd + 8, 80, 500 - LabelEnd - 8 + 1, 1));
    // DANGER WARNING has one corner fewer.
    const auto Danger = std::find(Overlay.begin(), Overlay.end(), TextLine("DANGER WARNING", 350, 350));
    ASSERT_NE(Danger, Overlay.end());
    // DANGER WARNING ends at 350 + 70 = 420, so its line runs from 428 to 630 (203 wide) and then
    // drops from 350 to 425 (76 tall); the cross on (630, 425) takes the last two pieces.
    EXPECT_THAT(std::vector(Danger + 1, Danger + 5),
                ::testing::ElementsAre(Line(350 + 14 * 5 + 8, 350, 630 - 428 + 1, 1), Line(630, 350, 1, 76),
                                       Line(629, 425, 3, 1), Line(630, 424, 1, 3)));
    const size_t Green =
        std::count_if(Overlay.begin(), Overlay.end(), [](const std::string& L) { return L.starts_with("C2@"); });
    // 64 line pieces in all, which is twelve five-piece leaders plus the four-piece one of DANGER
    // WARNING.
    EXPECT_EQ(Green, 12u * 5 + 4);
}

TEST_F(PanelHelp, AnchorsFollowTheViewWidth)
{
    // At 854 wide, the points checked here for ENERGY and ELAPSED TIME move 107 pixels right, half
    // of the extra 214, while the line at (89, 420) keeps its place.
    const Lines Wide = DescribeCommands(Panel.BuildHelpOverlay(854));
    EXPECT_THAT(
        Wide, ::testing::IsSupersetOf({TextLine("ENERGY", 355, 80), Line(346, 30, 3, 1), Line(743, 8, 3, 1),
                                       TextLine("ELAPSED TIME", 355, 452), Line(733, 437, 3, 1), Line(89, 420, 3, 1)}));
    EXPECT_EQ(ResolveHelpAnchor({EHelpAnchor::Top, 7}, 854, 99), 7);
    // A Bottom anchor counts up from 480 whatever the width: 480 - 7 = 473.
    EXPECT_EQ(ResolveHelpAnchor({EHelpAnchor::Bottom, -7}, 854, 99), 473);
    // An AfterLabel anchor lands 8 pixels past the label end it is given: 99 + 8 = 107.
    EXPECT_EQ(ResolveHelpAnchor({EHelpAnchor::AfterLabel, 0}, 854, 99), 107);
}

TEST_F(PanelHelp, WithoutTheLabelFontOnlyLinesAreDrawn)
{
    // Only the first two panel fonts are kept, so the font the labels use is gone and none of the
    // label texts are drawn.
    Panel.PanelFonts.resize(2);
    const std::vector<FDrawCommand> Overlay = Panel.BuildHelpOverlay(640);
    // The 64 commands that remain are exactly the line pieces counted in the first test.
    EXPECT_EQ(Overlay.size(), 12u * 5 + 4);
    // An after-label point then counts from 0.
    EXPECT_THAT(DescribeCommands(Overlay), ::testing::Contains(Line(8, 80, 500 - 8 + 1, 1)));
}
} // namespace
