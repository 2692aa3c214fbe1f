#pragma once

// Panel draw commands written out one per line, so that a whole list reads
// like the panel it draws: "P95@320,0" is bitmap 95 of the panel sheet at
// (320, 0); "T'01:02:03'@532,439" is a run of fixture glyphs with its pen
// start (spaces show where the pen jumped further than one letter; a wider
// jump starts another run).

#include "FrontEnd/Hud/PanelTypes.h"
#include "PanelFixture.h"
#include "Render/DrawCommand.h"

#include <fmt/format.h>

#include <span>
#include <string>
#include <vector>

namespace PanelFixture
{
inline char SheetLetter(uint8_t Source)
{
    constexpr const char* Letters = "POCBIS";
    return Source < 6 ? Letters[Source] : '?';
}

inline bool IsGlyph(const FDrawCommand& Command)
{
    const bool bTextSheet =
        Command.Source == uint8_t(EPanelSheet::Panel) || Command.Source == uint8_t(EPanelSheet::Bonus);
    return bTextSheet && Command.Frame.Bitmap >= 1 && Command.Frame.Bitmap <= GlyphCount;
}

inline std::string DescribePicture(const FDrawCommand& Command)
{
    std::string Line =
        fmt::format("{}{}@{},{}", SheetLetter(Command.Source), Command.Frame.Bitmap, Command.X, Command.Y);
    if (Command.ShownWidth != 0xFFFFFFFF)
    {
        Line += fmt::format(" w{}", Command.ShownWidth);
    }
    if (Command.ScaleX != 1 || Command.ScaleY != 1)
    {
        Line += fmt::format(" s{}x{}", Command.ScaleX, Command.ScaleY);
    }
    if (Command.Frame.DrawFlags != 0)
    {
        Line += fmt::format(" f{}", Command.Frame.DrawFlags);
    }
    if (Command.Alpha != 1)
    {
        Line += fmt::format(" a{:.2f}", Command.Alpha);
    }
    return Line;
}

// Glyphs stand 5 pixels above the pen's line; the fixture fonts step 4 or 5
// pixels a letter.
inline std::vector<std::string> DescribeCommands(std::span<const FDrawCommand> Commands)
{
    std::vector<std::string> Lines;
    for (size_t Index = 0; Index < Commands.size();)
    {
        if (!IsGlyph(Commands[Index]))
        {
            Lines.push_back(DescribePicture(Commands[Index++]));
            continue;
        }
        const FDrawCommand& First = Commands[Index];
        std::string Text(1, char(First.Frame.Bitmap + 32));
        float PreviousX = First.X;
        for (++Index; Index < Commands.size() && IsGlyph(Commands[Index]) && Commands[Index].Y == First.Y &&
                      Commands[Index].X > PreviousX && Commands[Index].X - PreviousX <= 12;
             ++Index)
        {
            if (Commands[Index].X - PreviousX > 5)
            {
                Text += ' ';
            }
            Text += char(Commands[Index].Frame.Bitmap + 32);
            PreviousX = Commands[Index].X;
        }
        Lines.push_back(fmt::format("T'{}'@{},{}", Text, First.X, First.Y + 5));
    }
    return Lines;
}

// The line DescribeCommands writes for a run of glyphs.
inline std::string TextLine(std::string_view Text, int X, int Y)
{
    return fmt::format("T'{}'@{},{}", Text, X, Y);
}
} // namespace PanelFixture
