/*
 * Builds the panel help overlay from a fixed table of thirteen entries, each a label and up to
 * five anchored points. BuildHelpOverlay walks the table in order. For each entry, DrawHelpLabel
 * writes the translated label in panel font 3 and reports where it ended, and AppendLeaderLine
 * joins the points with one-pixel green rectangles ending in a small cross. ResolveHelpAnchor
 * turns every anchor into a screen position for the current width, and the label's end x is the
 * only value passed between a label and its line.
 */
#include "FrontEnd/Hud/PanelHelp.h"

#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Text/TextLayout.h"
#include "Resources/Text/LocalisedText.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int32_t ScreenHeight = 480;
// The gap added to a label's end for AfterLabel anchors.
constexpr int32_t LabelGap = 8;
constexpr uint32_t LabelFont = 3;
// The colour-sheet bitmap used for every leader line and cross.
constexpr uint32_t GreenDot = 2;
const FTextColour LabelColour{127, 0xFFFFFF, 0};

// Short builders for the table's anchors, one per anchor kind; A needs no offset, as it follows
// the label.
constexpr FHelpAnchor C(int32_t Offset)
{
    return {EHelpAnchor::Centre, Offset};
}
constexpr FHelpAnchor E(int32_t Offset)
{
    return {EHelpAnchor::End, Offset};
}
constexpr FHelpAnchor Z(int32_t Offset)
{
    return {EHelpAnchor::Zero, Offset};
}
constexpr FHelpAnchor T(int32_t Offset)
{
    return {EHelpAnchor::Top, Offset};
}
constexpr FHelpAnchor B(int32_t Offset)
{
    return {EHelpAnchor::Bottom, Offset};
}
constexpr FHelpAnchor A{EHelpAnchor::AfterLabel, 0};

// One green rectangle of the colour sheet; a line one pixel wide.
FDrawCommand GreenRectangle(int64_t X, int64_t Y, int64_t Width, int64_t Height)
{
    FDrawCommand Command;
    Command.Source = uint8_t(EPanelSheet::Colours);
    Command.Frame.Bitmap = GreenDot;
    Command.X = float(X);
    Command.Y = float(Y);
    // The colour bitmaps are one pixel square, so the scale is the rectangle's size in pixels.
    Command.ScaleX = float(Width);
    Command.ScaleY = float(Height);
    return Command;
}

void AppendLeaderLine(std::vector<FDrawCommand>& Commands, const FPanelHelpEntry& Entry, int32_t Width,
                      int32_t LabelEnd)
{
    // Points has five entries, so Last is at most 4. DANGER WARNING stops at 3, and its empty
    // fifth point is never read.
    const uint32_t Last = std::min<uint32_t>(Entry.LastPoint, uint32_t(Entry.Points.size() - 1));
    auto Resolve = [&](uint32_t Index)
    {
        const FHelpPoint& Point = Entry.Points[Index];
        return std::pair<int64_t, int64_t>{ResolveHelpAnchor(Point.X, Width, LabelEnd),
                                           ResolveHelpAnchor(Point.Y, Width, LabelEnd)};
    };
    // Point 0 is the label's start and is never joined. Each segment covers both of its corners
    // inclusively, so (185, 80) to (200, 80) gives a rectangle at x 185 that is 16 wide and 1
    // high.
    for (uint32_t Index = 1; Index < Last; ++Index)
    {
        const auto [X1, Y1] = Resolve(Index);
        const auto [X2, Y2] = Resolve(Index + 1);
        Commands.push_back(
            GreenRectangle(std::min(X1, X2), std::min(Y1, Y2), std::abs(X2 - X1) + 1, std::abs(Y2 - Y1) + 1));
    }
    const auto [EndX, EndY] = Resolve(Last);
    // Two three-pixel bars crossing at the last point mark the part that is named.
    Commands.push_back(GreenRectangle(EndX - 1, EndY, 3, 1));
    Commands.push_back(GreenRectangle(EndX, EndY - 1, 1, 3));
}
} // namespace

// clang-format off
const std::array<FPanelHelpEntry, 13> PanelHelpEntries = {{
    {"ENERGY", {{{C(-72), T(80)}, {C(-80), T(80)}, {C(-95), T(80)}, {C(-95), T(30)}, {C(-80), T(30)}}}},
    {"SHIELD", {{{C(-72), T(100)}, {C(-80), T(100)}, {C(-105), T(100)}, {C(-105), T(20)}, {C(-80), T(20)}}}},
    {"MONEY", {{{C(-72), T(120)}, {C(-80), T(120)}, {Z(140), T(120)}, {Z(140), T(28)}, {Z(120), T(28)}}}},
    {"AMMUNITIONS", {{{C(30), T(80)}, {A, T(80)}, {E(-140), T(80)}, {E(-140), T(8)}, {E(-110), T(8)}}}},
    {"LOW SPEED", {{{C(30), T(100)}, {A, T(100)}, {E(-130), T(100)}, {E(-130), T(20)}, {E(-25), T(20)}}}},
    {"HIGH SPEED", {{{C(30), T(120)}, {A, T(120)}, {E(-120), T(120)}, {E(-120), T(35)}, {E(-25), T(35)}}}},
    {"CURRENT WEAPON", {{{C(30), T(140)}, {A, T(140)}, {E(-110), T(140)}, {E(-110), T(55)}, {E(-70), T(55)}}}},
    {"RADAR (RED: ENEMY, YELLOW: KEY/CODE, BLUE: LIFT)",
     {{{Z(158), B(-170)}, {Z(150), B(-170)}, {Z(130), B(-170)}, {Z(130), B(-60)}, {Z(90), B(-60)}}}},
    {"DANGER WARNING", {{{C(30), B(-130)}, {A, B(-130)}, {E(-10), B(-130)}, {E(-10), B(-55)}, {}}}, 3},
    {"COORDINATES (X/Y)", {{{C(-72), B(-88)}, {A, B(-88)}, {E(-150), B(-88)}, {E(-150), B(-73)}, {E(-120), B(-73)}}}},
    {"DESTROYED ENEMIES", {{{C(-72), B(-68)}, {A, B(-68)}, {E(-155), B(-68)}, {E(-155), B(-63)}, {E(-120), B(-63)}}}},
    {"REMAINING ENEMIES", {{{C(-72), B(-48)}, {A, B(-48)}, {E(-155), B(-48)}, {E(-155), B(-53)}, {E(-120), B(-53)}}}},
    {"ELAPSED TIME", {{{C(-72), B(-28)}, {A, B(-28)}, {E(-150), B(-28)}, {E(-150), B(-43)}, {E(-120), B(-43)}}}},
}};
// clang-format on

int32_t ResolveHelpAnchor(const FHelpAnchor& Anchor, int32_t Width, int32_t LabelEnd)
{
    // A label's end comes from the font's metrics, so the sum is made in 64
    // bits and cut to 32 as the text layout cuts its positions.
    int64_t Base = 0;
    // Zero and Top both fall to the default base of 0. At Width 640, C(-72) gives 248, E(-140)
    // gives 500 and B(-170) gives 310. An AfterLabel point after a label ending at 300 gives 308.
    switch (Anchor.Kind)
    {
    case EHelpAnchor::Centre:
        Base = Width >> 1;
        break;
    case EHelpAnchor::End:
        Base = Width;
        break;
    case EHelpAnchor::Bottom:
        Base = ScreenHeight;
        break;
    case EHelpAnchor::AfterLabel:
        Base = int64_t{LabelEnd} + LabelGap;
        break;
    default:
        break;
    }
    return int32_t(Base + Anchor.Offset);
}

void FPanel::DrawHelpLabel(const FPanelHelpEntry& Entry, int32_t Width, std::vector<FDrawCommand>& Commands,
                           int32_t& LabelEnd) const
{
    // LabelFont is 1-based. With fewer than three panel fonts no label is drawn, and LabelEnd
    // keeps the value the caller set.
    if (PanelFonts.size() < LabelFont)
    {
        return;
    }
    const FHelpPoint& Start = Entry.Points[0];
    // The label's own start is resolved with a LabelEnd of 0, since the label has no end yet. The
    // text is not wrapped, and its end x goes straight into LabelEnd.
    AppendTextCommands(Commands, uint8_t(EPanelSheet::Panel), PanelFonts[LabelFont - 1], PanelBitmaps, PanelGlyphWidths,
                       ResolveHelpAnchor(Start.X, Width, 0), ResolveHelpAnchor(Start.Y, Width, 0),
                       Translate(Entry.Label), LabelColour, std::nullopt, &LabelEnd);
}

std::vector<FDrawCommand> FPanel::BuildHelpOverlay(int32_t Width) const
{
    std::vector<FDrawCommand> Commands;
    for (const FPanelHelpEntry& Entry : PanelHelpEntries)
    {
        // Reset for each entry, so that one label's end never moves another entry's line.
        int32_t LabelEnd = 0;
        // In the table, an AfterLabel anchor appears only at point 1. Such a line needs the
        // label's end, so its label is drawn first; every other entry draws the line first and the
        // label after it.
        const bool bLabelFirst = Entry.Points[1].X.Kind == EHelpAnchor::AfterLabel;
        if (bLabelFirst)
        {
            DrawHelpLabel(Entry, Width, Commands, LabelEnd);
        }
        AppendLeaderLine(Commands, Entry, Width, LabelEnd);
        if (!bLabelFirst)
        {
            DrawHelpLabel(Entry, Width, Commands, LabelEnd);
        }
    }
    return Commands;
}
