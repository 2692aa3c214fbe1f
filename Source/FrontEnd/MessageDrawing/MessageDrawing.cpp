/*
 * Turns floating messages into draw commands. An animation message becomes one sprite command for
 * its current frame. A text message goes through AppendTextCommands with a font from the panel or
 * bonus set. CollectMessages wraps DrawMessage as a callback that holds Commands and Fonts by
 * reference, so both must outlive it.
 */
#include "FrontEnd/MessageDrawing/MessageDrawing.h"

#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Text/TextLayout.h"

namespace
{
void DrawAnimationFrame(std::vector<FDrawCommand>& Commands, const FMessage& Message, int32_t X, int32_t Y)
{
    const FAnimationState& State = Message.AnimState;
    // Frame counts from 1, so 0, a value past the last frame, or a finished animation draws
    // nothing.
    if (State.bFinished || State.Frame < 1 || State.Frame > Message.Animation->Frames.size())
    {
        return;
    }
    FDrawCommand Command;
    Command.Source = SurpriseSource;
    Command.Frame = Message.Animation->Frames[State.Frame - 1];
    Command.X = static_cast<float>(X);
    Command.Y = static_cast<float>(Y);
    // The alpha is scaled from 0–255 to 0–1 only when the message uses alpha; otherwise the frame
    // is drawn opaque.
    Command.Alpha = Message.bAlphaUsed ? static_cast<float>(Message.Alpha) / 255.0f : 1.0f;
    Commands.push_back(Command);
}
} // namespace

void DrawMessage(std::vector<FDrawCommand>& Commands, const FMessageFonts& Fonts, const FMessage& Message, int32_t X,
                 int32_t Y, std::string_view Visible)
{
    // An animation message draws only its frame; its text is not drawn.
    if (Message.Animation)
    {
        DrawAnimationFrame(Commands, Message, X, Y);
        return;
    }
    const FMessageFontSet& Set = Message.bFirstFontSet ? Fonts.Panel : Fonts.Bonus;
    // Font counts from 1 within the chosen set. A font of 0 or past the end draws nothing.
    if (Message.Font == 0 || Message.Font > Set.Fonts.size())
    {
        return;
    }
    AppendTextCommands(Commands, Message.bFirstFontSet ? PanelSource : BonusSource, Set.Fonts[Message.Font - 1],
                       Set.Bitmaps, Set.Widths, X, Y, Visible, Message.Colour);
}

FMessageDrawFunction CollectMessages(std::vector<FDrawCommand>& Commands, const FMessageFonts& Fonts)
{
    return [&Commands, &Fonts](const FMessage& Message, int32_t X, int32_t Y, std::string_view Visible)
    { DrawMessage(Commands, Fonts, Message, X, Y, Visible); };
}

FMessageFonts PanelMessageFonts(const FPanel& Panel)
{
    // The spans point into the panel's own lists.
    return {{Panel.PanelFonts, Panel.PanelBitmaps, Panel.PanelGlyphWidths},
            {Panel.BonusFonts, Panel.BonusBitmaps, Panel.BonusGlyphWidths}};
}
