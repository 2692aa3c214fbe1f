/*
 * Turns a score table into glyph draw commands. BuildScoreTexts decides what is written where,
 * given a width measure and a translator for titles. Each text is then written in the score font
 * with its three colours.
 */
#include "FrontEnd/Screens/Scores.h"
#include "FrontEnd/Text/MenuArt.h"
#include "FrontEnd/Text/TextLayout.h"
#include "Profile/Scores/ScoreColumns.h"
#include "Resources/Text/LocalisedText.h"

namespace
{
int32_t LaidOutWidth(const FMenuArt& Art, std::string_view Text)
{
    if (Art.Fonts.size() < ScoreFont)
    {
        return 0;
    }
    int32_t EndX = 0;
    // The layout runs only for its end x; starting from 0 makes that end x the text's width, and
    // the placements are dropped.
    LayoutGlyphs(Art.Fonts[ScoreFont - 1], Text, 0, 0, Art.GlyphWidths, std::nullopt, &EndX);
    return EndX;
}
} // namespace

std::vector<FDrawCommand> BuildScoreTable(const FMenuArt& Art, const FScoreTable& Table)
{
    const std::vector<FScoreText> Texts = BuildScoreTexts(
        Table, [&](std::string_view Text) { return LaidOutWidth(Art, Text); },
        [](std::string_view Title) { return std::string(Translate(Title)); });
    std::vector<FDrawCommand> Commands;
    for (const FScoreText& Text : Texts)
    {
        Art.DrawText(Commands, ScoreFont, Text.X, Text.Y, Text.Text, std::nullopt,
                     FTextColour{Text.Colours[0], Text.Colours[1], Text.Colours[2]});
    }
    return Commands;
}
