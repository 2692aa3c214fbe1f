/*
 * Turns text into draw commands for the panel. DrawText picks its fonts by sheet, while screen
 * text, the paged briefing text and the tiled briefing background always draw from the bonus
 * sheet. Fonts are looked up by a 1-based number, and a missing font yields no commands rather
 * than an error. Every routine appends to, or returns, a command vector that the caller submits
 * later.
 */
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelSlots.h"
#include "FrontEnd/Text/TextLayout.h"

#include <algorithm>

namespace
{
constexpr uint32_t ScreenTextFont = 4;
constexpr int32_t ScreenTextTop = 100;
constexpr int32_t ScreenTextWrap = 640;
constexpr uint32_t PageFont = 3;
constexpr int32_t PageTop = 80;
constexpr int32_t PageLineStep = 25;
constexpr int32_t PageTabStop = 64;
constexpr int64_t PatternTop = 16;
constexpr int64_t PatternLeft = 32;
constexpr int64_t ScreenHeight = 480;

const FTextColour White{255, 0xFFFFFF, 0};

const FGafFont* FontAt(const std::vector<FGafFont>& Fonts, uint32_t Number)
{
    // Font numbers are 1-based: number 3 is Fonts[2], and 0 or a number past the end of the list
    // finds no font.
    return Number >= 1 && Number <= Fonts.size() ? &Fonts[Number - 1] : nullptr;
}
} // namespace

void FPanel::DrawText(std::vector<FDrawCommand>& Commands, EPanelSheet Sheet, uint32_t Font, int32_t X, int32_t Y,
                      std::string_view Text, const FTextColour& Colour, const FTextLayout& Layout, int32_t* EndX) const
{
    // Only the bonus sheet has its own fonts and glyph widths; every other sheet uses the panel
    // fonts, with sprites from its own sheet.
    const bool bBonus = Sheet == EPanelSheet::Bonus;
    const FGafFont* Chosen = FontAt(bBonus ? BonusFonts : PanelFonts, Font);
    if (!Chosen)
    {
        return;
    }
    AppendTextCommands(Commands, uint8_t(Sheet), *Chosen, SpritesOfKind(uint8_t(Sheet)),
                       bBonus ? BonusGlyphWidths : PanelGlyphWidths, X, Y, Text, Colour, Layout.WrapX, EndX);
}

std::vector<FDrawCommand> FPanel::DrawScreenText(std::string_view Text, int32_t X) const
{
    std::vector<FDrawCommand> Commands;
    const FGafFont* Font = FontAt(BonusFonts, ScreenTextFont);
    if (!Font)
    {
        return Commands;
    }
    // The font's sixth header word places screen text below the top.
    const int32_t Y = int32_t(int64_t{ScreenTextTop} + Font->Baseline);
    AppendTextCommands(Commands, uint8_t(EPanelSheet::Bonus), *Font, BonusBitmaps, BonusGlyphWidths, X, Y, Text, White,
                       ScreenTextWrap);
    return Commands;
}

std::vector<FDrawCommand> FPanel::BuildTextPage(std::string_view Text, uint64_t Shown, int32_t Width) const
{
    std::vector<FDrawCommand> Commands;
    const FGafFont* Font = FontAt(BonusFonts, PageFont);
    if (!Font)
    {
        return Commands;
    }
    // Shown reveals the text a character at a time: with Shown 5 only the first five characters
    // are laid out, and any Shown past the end shows all of it.
    Text = Text.substr(0, std::min<uint64_t>(Shown, Text.size()));
    // The pen runs in 64 bits: font metrics come from files, and the text
    // may be long.
    const int64_t Margin = int64_t{Width} * 64 / 640;
    int64_t X = Margin;
    int64_t Y = PageTop;
    for (size_t Index = 0; Index < Text.size(); ++Index)
    {
        if (Text[Index] == '\n')
        {
            X = Margin;
            Y += PageLineStep;
            continue;
        }
        if (Text[Index] == '\t')
        {
            // A tab moves the pen to the next multiple of 64, always forward: X 70 goes to 128,
            // and X 64 also goes to 128.
            X = (X & ~int64_t{PageTabStop - 1}) + PageTabStop;
        }
        // Each character is laid out alone and unwrapped, and the pen carries on from where its
        // glyph ended.
        int32_t EndX = 0;
        AppendTextCommands(Commands, uint8_t(EPanelSheet::Bonus), *Font, BonusBitmaps, BonusGlyphWidths, int32_t(X),
                           int32_t(Y), Text.substr(Index, 1), White, std::nullopt, &EndX);
        X = EndX;
    }
    return Commands;
}

std::vector<FDrawCommand> FPanel::BuildTiledPattern(int32_t Width) const
{
    std::vector<FDrawCommand> Commands;
    // A tile with no size in either direction draws nothing.
    const auto [TileWidth, TileHeight] = FirstFrameSize(Slots[PanelSlot::BriefingTile]);
    if (TileWidth == 0 || TileHeight == 0)
    {
        return Commands;
    }
    // The background is laid down twice, the second pass over the first.
    for (int Pass = 0; Pass < 2; ++Pass)
    {
        // Only whole tiles are drawn. With 64-pixel tiles the rows start at 16, 80 and so on up to
        // 400, because a row at 464 would reach 528, past 480. Columns stop the same way before
        // Width.
        for (int64_t Y = PatternTop; Y + TileHeight < ScreenHeight; Y += TileHeight)
        {
            for (int64_t X = PatternLeft; X + TileWidth < Width; X += TileWidth)
            {
                DrawSlot(Commands, Slots[PanelSlot::BriefingTile], float(X), float(Y), 1);
            }
        }
    }
    return Commands;
}
