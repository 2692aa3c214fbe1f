#pragma once

// The layout of the score screen (640 x 480 units): one row per column of
// the score record, with its place, title and cell format, and the texts of
// the header and of every non-empty row placed from it.

#include "Profile/Scores/ScoreTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum EScoreColumnFlags : uint32_t
{
    ScoreColumnRanked = 1,
    ScoreColumnTitleRow = 2,
    ScoreColumnName = 4,
    ScoreColumnRank = 8,
};

enum class EScoreAlign : uint8_t
{
    Left = 0,
    Centre = 1,
    Right = 2,
};

struct FScoreColumn
{
    int32_t X = 0;
    int32_t Y = 0;
    // 0: up to the next column's x.
    int32_t Width = 0;
    uint32_t Flags = 0;
    EScoreAlign Align = EScoreAlign::Left;
    // Translated before use; "~" draws as a percent sign.
    std::string_view Title;
    // Empty for columns without cells.
    std::string_view CellFormat;
    // Third colour value of the header text.
    uint32_t HeaderColour = 0;
};

extern const std::array<FScoreColumn, ScoreColumnCount> ScoreColumns;

// "#%u" with 3 gives "#3", ":%02d" with 7 gives ":07"; a format without a
// "%" followed by "u" or "d" is the text itself.
std::string FormatScoreCell(std::string_view Format, uint32_t Value);

// One text of the screen and the three colour values it is drawn with: 255,
// the tint (0xRRGGBB multiplied in) and the added colour.
struct FScoreText
{
    std::string Text;
    int32_t X = 0;
    int32_t Y = 0;
    std::array<uint32_t, 3> Colours = {255, 0, 0};
};

// Width of a text in the screen's font; 0 when the font is missing.
using FScoreTextWidth = std::function<int32_t(std::string_view)>;
// A title in the current language.
using FScoreTranslate = std::function<std::string(std::string_view)>;

// The header titles, then the cells of every non-empty row, in drawing
// order; empty texts are left out.
std::vector<FScoreText> BuildScoreTexts(const FScoreTable& Table, const FScoreTextWidth& TextWidth,
                                        const FScoreTranslate& Translate);

// Top and bottom of the bar that marks a new row of the given rank (1..20),
// grown by the font's baseline.
struct FScoreBar
{
    int32_t Top = 0;
    int32_t Bottom = 0;
};
FScoreBar ScoreHighlightBar(uint32_t Rank, int32_t Baseline);
