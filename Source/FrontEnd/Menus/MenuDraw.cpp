/*
 * Turns a menu page and its state into one frame's list of draw commands. Background, flash,
 * headers, slider, rows, help, version label, picture and finally the pointer are appended in that
 * order. Drawing also writes state back: it consumes the one-frame flash flag and records the
 * slider bar's right end. The update step reads that bar end to map pointer drags to values.
 */
#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"

#include <algorithm>

#include <fmt/format.h>

namespace
{
constexpr std::string_view VersionLabel = "Apr 10 2000 17:52:06";
constexpr int32_t HeaderY = 120;
constexpr int32_t SliderBarCells = 20;

// Font numbers are 1-based, so font N is Art.Fonts[N - 1], and 0 or anything past the end is no
// font.
bool IsFont(const FMenuArt& Art, uint64_t Font)
{
    return Font >= 1 && Font <= Art.Fonts.size();
}

void AppendFrame(std::vector<FDrawCommand>& Commands, const FGafFrame& Frame, uint8_t Source, int32_t X, int32_t Y)
{
    FDrawCommand Command;
    Command.Source = Source;
    Command.Frame = Frame;
    Command.X = static_cast<float>(X);
    Command.Y = static_cast<float>(Y);
    Commands.push_back(Command);
}

void DrawHeaders(const FMenuArt& Art, const FMenu& Menu, std::vector<FDrawCommand>& Commands)
{
    // Each header starts where the previous one ended, because DrawText returns the x after its
    // text.
    int32_t X = Art.DrawText(Commands, Menu.TitleFont, 10, HeaderY, Translate(Menu.Header1));
    X = Art.DrawText(Commands, 3, X, HeaderY, Translate(Menu.Header2));
    Art.DrawText(Commands, 4, X, HeaderY, Translate(Menu.Header3));
}

void DrawHelp(const FMenuArt& Art, const FMenu& Menu, const FMenuState& State, std::vector<FDrawCommand>& Commands)
{
    constexpr uint64_t HelpFont = 4;
    // Help needs a hovered item that is still in range and font 4 to exist. An out-of-range index
    // is skipped rather than read.
    if (!State.Hovered || *State.Hovered >= Menu.Items.size() || !IsFont(Art, HelpFont))
    {
        return;
    }
    const std::string& Help = Menu.Items[*State.Hovered].Help;
    if (Help.empty())
    {
        return;
    }
    const FGafFont& Font = Art.Fonts[HelpFont - 1];
    // The y places the help line at 360 plus the font's line height less its line gap.
    Art.DrawText(Commands, HelpFont, 400, 360 + Font.LineHeight - Font.LineGap, Translate(Help), 635);
}

void DrawPointer(const FMenuArt& Art, const FMenuState& State, std::vector<FDrawCommand>& Commands)
{
    // The pointer is hidden while the shared pointer flag is off, when there is no pointer art, or
    // once its animation has finished.
    if (!bMenuPointerShown || !Art.Pointer || State.PointerAnim.bFinished)
    {
        return;
    }
    const uint32_t Frame = State.PointerAnim.Frame;
    // Animation frames are 1-based, and frame 0 or one past the art's count draws nothing.
    if (Frame >= 1 && Frame <= Art.Pointer->Frames.size())
    {
        AppendFrame(Commands, Art.Pointer->Frames[Frame - 1], MenuPictureSource, State.CursorX, State.CursorY);
    }
}

FGafFont FixedCell(const FGafFont& Font)
{
    FGafFont Copy = Font;
    // The change is made on a copy: only the lowest flag bit is cleared, and the shared font in
    // Art.Fonts is left untouched.
    Copy.Flags &= ~1u;
    return Copy;
}
} // namespace

std::vector<FDrawCommand> FMenuArt::DrawMenu(const FMenu& Menu, FMenuState& State) const
{
    std::vector<FDrawCommand> Commands;
    Commands.reserve(256);
    if (Background)
    {
        AppendFrame(Commands, Background->Frames.front(), MenuPictureSource, 0, 0);
    }
    if (Flash && State.bFlash)
    {
        // The flag set by the update step is cleared here, so a flash lasts exactly one drawn
        // frame.
        State.bFlash = false;
        AppendFrame(Commands, Flash->Frames.front(), GlyphSource, 0, 0);
    }
    DrawHeaders(*this, Menu, Commands);
    if (Menu.bSlider)
    {
        DrawSlider(Commands, Menu, State);
    }
    for (uint64_t Item = 0; Item < Menu.Items.size(); ++Item)
    {
        const int32_t Index = static_cast<int32_t>(Item);
        // The row under the pointer is drawn in HoverFont even when it is a spacer. Every other
        // row is drawn in ItemFont.
        const uint64_t Font = State.RowUnderPointer == Item ? Menu.HoverFont : Menu.ItemFont;
        // Each row is shifted right by ItemStepX per index, the same offset the update step's row
        // test uses.
        DrawText(Commands, Font, Index * Menu.ItemStepX + Menu.Left, Index * Menu.LineHeight + Menu.Top,
                 Translate(Menu.Items[Item].Text));
    }
    DrawHelp(*this, Menu, State, Commands);
    DrawText(Commands, 5, 4, 464, VersionLabel);
    // Picture is 1-based like fonts. A missing index, an out-of-range index or an animation with
    // no frames draws nothing.
    if (Menu.Picture && *Menu.Picture >= 1 && *Menu.Picture <= Pictures.size())
    {
        const FGafAnimation& Picture = Pictures[*Menu.Picture - 1];
        if (!Picture.Frames.empty())
        {
            AppendFrame(Commands, Picture.Frames.front(), MenuPictureSource, 0, 480);
        }
    }
    DrawPointer(*this, State, Commands);
    return Commands;
}

void FMenuArt::DrawSlider(std::vector<FDrawCommand>& Commands, const FMenu& Menu, FMenuState& State) const
{
    // Values outside 0 to 100 are drawn clamped, but State.SliderValue itself keeps its value.
    const int32_t Value = std::clamp(State.SliderValue, 0, 100);
    const std::string Label = Menu.SliderLabel.empty() ? FormatTextInt("Value : %d %%", Value)
                                                       : fmt::format("{} {} %", Menu.SliderLabel, Value);
    DrawText(Commands, 1, Menu.Left, HeaderY, Label);
    // Without both fonts, only the label is drawn and the bar is not laid out, so bSliderLaidOut
    // stays false and dragging stays off.
    if (!IsFont(*this, Menu.HoverFont) || !IsFont(*this, Menu.ItemFont))
    {
        return;
    }
    const FGafFont Lit = FixedCell(Fonts[Menu.HoverFont - 1]);
    const FGafFont Unlit = FixedCell(Fonts[Menu.ItemFont - 1]);
    // For example, value 45 gives 9 lit cells (45 * 20 / 100) and 11 unlit, and value 100 lights
    // all 20.
    const int32_t LitCells = Value * SliderBarCells / 100;
    int32_t X = DrawBarText(Commands, Lit, Menu.Left, "[" + std::string(LitCells, '|'));
    X = DrawBarText(Commands, Unlit, X, std::string(SliderBarCells - LitCells, '|'));
    X = DrawBarText(Commands, Lit, X, "]");
    // The bar's right end is stored for the update step, which maps a drag between Menu.Left and
    // this x onto 0 to 100.
    State.SliderRightX = X;
    State.bSliderLaidOut = true;
}
