/*
 * Shows a timed message screen on its own sprite sheet built from the panel bitmaps. Every 1000 ms
 * it adds the next entry of FailureLines to a message list, starting with the first at once. It
 * ends when the host asks to close, on any new input, or after 10000 ms of measured frame time.
 * Each drawn frame empties the command list, lets the message list fill it through the draw
 * callback, and submits every command. The sheet is released when the loop ends.
 */
#include "FrontEnd/Menus/NetworkFailure.h"

#include "Render/Renderer.h"
#include "Resources/Text/LocalisedText.h"

#include <algorithm>
#include <array>

namespace
{
constexpr std::array<std::string_view, 5> FailureLines{
    "... GENERAL NETWORK FAILURE ...", "", "... DISCONNECTED ...", "", "... SYSTEM HALTED ...",
};
constexpr int64_t ScreenMs = 10000;
constexpr int64_t LineEveryMs = 1000;

FMessage FailureLine(size_t Index)
{
    FMessage Message;
    Message.Text = Translate(FailureLines[Index]);
    Message.X = 100;
    // Entries stack 20 pixels apart from y 100, so the fifth entry sits at y 180.
    Message.Y = 100.0f + 20.0f * static_cast<float>(Index);
    // The screen updates its list only while drawing, so the lines never age.
    Message.LifeMs = 360000;
    Message.bTypewriter = true;
    Message.bFirstFontSet = true;
    Message.Font = 3;
    Message.Colour = {255, 0x00FF00, 0};
    return Message;
}
} // namespace

void DrawFailureMessage(std::vector<FDrawCommand>& Commands, const FMessageFonts& Fonts, const FMessage& Message,
                        int32_t X, int32_t Y, std::string_view Visible)
{
    DrawMessage(Commands, Fonts, Message, X, Y, Visible);
}

void ShowNetworkFailure(const FMenuHost& Host, FRenderer& Renderer, const FMessageFonts& Fonts)
{
    FSpriteSheet Sheet = Renderer.CreateSpriteSheet(Fonts.Panel.Bitmaps);
    FMessageList Messages;
    std::vector<FDrawCommand> Commands;
    const FMessageDrawFunction Draw = [&](const FMessage& Message, int32_t X, int32_t Y, std::string_view Visible)
    { DrawFailureMessage(Commands, Fonts, Message, X, Y, Visible); };

    int64_t TotalMs = 0;
    // Starting at zero makes the first entry appear on the first pass.
    int64_t ToNextLineMs = 0;
    size_t NextLine = 0;
    // Previous starts at the current time, so the first pass measures about zero elapsed.
    int64_t Previous = Host.Read().NowMs;
    while (!Host.Read().bShouldClose && TotalMs < ScreenMs)
    {
        Host.Pump();
        const FMenuFrameInput Frame = Host.Read();
        if (Frame.bAnyNewInput)
        {
            break;
        }
        // Each frame's time is measured from the frame before; measured from
        // the start it would grow every frame and end the screen far too soon.
        const int64_t ElapsedMs = std::max<int64_t>(0, Frame.NowMs - Previous);
        Previous = Frame.NowMs;
        ToNextLineMs -= ElapsedMs;
        // Once every entry has been added, the remaining time only runs out the screen's total.
        if (ToNextLineMs < 1 && NextLine < FailureLines.size())
        {
            Messages.Add(FailureLine(NextLine), MessageAddAlways);
            ToNextLineMs = LineEveryMs;
            ++NextLine;
        }
        if (Renderer.BeginFrame(640))
        {
            Commands.clear();
            // The draw callback appends into Commands, which is why the list is cleared just
            // before this call.
            Messages.Update(static_cast<uint32_t>(std::min<int64_t>(ElapsedMs, UINT32_MAX)), 0, 0, &Draw);
            for (const FDrawCommand& Command : Commands)
            {
                SubmitDrawCommand(Renderer, Sheet, Command);
            }
            Renderer.EndFrame();
        }
        // Elapsed time counts toward the total even for passes where BeginFrame fails and nothing
        // is drawn.
        TotalMs += ElapsedMs;
    }
    Renderer.ReleaseSheet(Sheet);
}
