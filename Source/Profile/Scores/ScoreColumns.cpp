/*
 * Lays out the score screen from one table of column entries. Each entry's x, width and alignment
 * place its title in the header and its cell in every non-empty row. Titles are translated and
 * measured through the caller's functions. Cells are formatted from the record value at the same
 * column index, and row colours are blended by rank.
 */
#include "Profile/Scores/ScoreColumns.h"

#include <fmt/format.h>

// Entries are indexed by EScoreColumn, so a record's Values[Column] is the cell of this entry. The
// three time columns print side by side, for example "05:07:09". The last entry only marks where
// the name column ends.
const std::array<FScoreColumn, ScoreColumnCount> ScoreColumns = {{
    {0, -32, 640, ScoreColumnTitleRow, EScoreAlign::Centre, "THE BRAVEST RESISTANCE FIGHTERS", "", 0x2000},
    {40, 0, 0, ScoreColumnRank, EScoreAlign::Left, "Rank", "#%u", 0},
    {80, 0, 40, ScoreColumnRanked, EScoreAlign::Centre, "Tower", "%u", 0},
    {130, 0, 40, ScoreColumnRanked, EScoreAlign::Centre, "Level", "%u", 0},
    {180, 0, 30, ScoreColumnRanked, EScoreAlign::Centre, "Killed", "%d", 0},
    {220, 0, 70, ScoreColumnRanked, EScoreAlign::Right, "Money", "%d", 0},
    {310, 0, 20, ScoreColumnRanked, EScoreAlign::Centre, "Hit~", "%d", 0},
    {340, 0, 55, ScoreColumnRanked, EScoreAlign::Right, "Ammo", "%d", 0},
    {410, 0, 20, 0, EScoreAlign::Right, "", "%02d", 0},
    {430, 0, 20, 0, EScoreAlign::Centre, "Time", ":%02d", 0},
    {450, 0, 20, 0, EScoreAlign::Left, "", ":%02d", 0},
    {490, 0, 0, ScoreColumnName, EScoreAlign::Left, "Name", "", 0},
    {640, 0, 0, 0, EScoreAlign::Left, "", "", 0},
}};

namespace
{
constexpr uint32_t LastRowTint = 0x80A0FF;

int32_t ColumnWidth(size_t Column)
{
    const FScoreColumn& Layout = ScoreColumns[Column];
    // A zero width takes the gap to the next column's x, and the last entry keeps 0. For example,
    // Rank at x 40 gets 80 - 40 = 40.
    if (Layout.Width != 0 || Column + 1 >= ScoreColumns.size())
    {
        return Layout.Width;
    }
    return ScoreColumns[Column + 1].X - Layout.X;
}

int32_t AlignedX(size_t Column, int32_t TextWidth)
{
    const int32_t X = ScoreColumns[Column].X;
    switch (ScoreColumns[Column].Align)
    {
    case EScoreAlign::Centre:
        return X + (ColumnWidth(Column) - TextWidth) / 2;
    case EScoreAlign::Right:
        return X + ColumnWidth(Column) - TextWidth;
    default:
        return X;
    }
}

// Row 1 white, fading to the last row's blue-grey with a growing blue glow.
std::array<uint32_t, 3> RowColours(uint32_t Row)
{
    // Weight falls from 256 at row 1 to 0 at row 20. Row 11 gives 256 - 2560/19 = 256 - 134 = 122.
    const uint32_t Weight = 256 - 256 * (Row - 1) / 19;
    uint32_t Tint = 0;
    for (uint32_t Shift = 0; Shift < 24; Shift += 8)
    {
        const uint32_t Channel = (LastRowTint >> Shift) & 0xFF;
        // Each channel blends 255 by the weight with the tint channel by the rest, so row 20 gets
        // 0x80A0FF exactly.
        Tint |= ((Channel * (256 - Weight) + 255 * Weight) / 256) << Shift;
    }
    return {255, Tint, 0x90 * (256 - Weight) / 256};
}

std::string CellText(const FScoreRecord& Record, size_t Column, uint32_t Row)
{
    const FScoreColumn& Layout = ScoreColumns[Column];
    if ((Layout.Flags & ScoreColumnName) != 0)
    {
        return std::string(Record.NameText());
    }
    if (Layout.CellFormat.empty())
    {
        return {};
    }
    // The rank column shows the row number, not a stored value.
    const uint32_t Value = (Layout.Flags & ScoreColumnRank) != 0 ? Row : Record.Values[Column];
    return FormatScoreCell(Layout.CellFormat, Value);
}
} // namespace

std::string FormatScoreCell(std::string_view Format, uint32_t Value)
{
    const size_t Percent = Format.find('%');
    // Only the first "%" counts, and the letter is the first "u" or "d" after it. What lies
    // between them acts as a flag only when it is exactly "02".
    const size_t Letter = Percent == std::string_view::npos ? Percent : Format.find_first_of("ud", Percent);
    if (Letter == std::string_view::npos)
    {
        return std::string(Format);
    }
    const bool bTwoDigits = Format.substr(Percent + 1, Letter - Percent - 1) == "02";
    std::string Number;
    if (Format[Letter] == 'u')
    {
        Number = bTwoDigits ? fmt::format("{:02}", Value) : fmt::format("{}", Value);
    }
    else
    {
        // For "d" the stored bits are read back as signed, so a negative count prints with a minus
        // sign.
        const auto Signed = static_cast<int32_t>(Value);
        Number = bTwoDigits ? fmt::format("{:02}", Signed) : fmt::format("{}", Signed);
    }
    return fmt::format("{}{}{}", Format.substr(0, Percent), Number, Format.substr(Letter + 1));
}

std::vector<FScoreText> BuildScoreTexts(const FScoreTable& Table, const FScoreTextWidth& TextWidth,
                                        const FScoreTranslate& Translate)
{
    std::vector<FScoreText> Texts;
    for (size_t Column = 0; Column < ScoreColumns.size(); ++Column)
    {
        std::string Title = Translate(ScoreColumns[Column].Title);
        if (!Title.empty())
        {
            const int32_t X = AlignedX(Column, TextWidth(Title));
            Texts.push_back(
                {std::move(Title), X, ScoreColumns[Column].Y + 80, {255, 0x80FFA0, ScoreColumns[Column].HeaderColour}});
        }
    }
    for (uint32_t Row = 1; Row <= ScoreTableRows; ++Row)
    {
        const FScoreRecord& Record = Table[Row - 1];
        if (Record.IsEmpty())
        {
            continue;
        }
        for (size_t Column = 0; Column < ScoreColumns.size(); ++Column)
        {
            std::string Text = CellText(Record, Column, Row);
            if (!Text.empty())
            {
                const int32_t X = AlignedX(Column, TextWidth(Text));
                // Row r's cells sit at y 18r + 92, so row 1 is at 110 and row 20 at 452.
                Texts.push_back({std::move(Text), X, static_cast<int32_t>(Row * 18 + 92), RowColours(Row)});
            }
        }
    }
    return Texts;
}

FScoreBar ScoreHighlightBar(uint32_t Rank, int32_t Baseline)
{
    const auto Base = static_cast<int32_t>(Rank) * 18;
    // Rank 1 with baseline 10 gives 102 to 114; the bottom is 4 units below row 1's text y of 110.
    return {Base + 94 - Baseline, Base + 96};
}
