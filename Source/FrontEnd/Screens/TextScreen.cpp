/*
 * Reads a TGA picture and a text file from the archive and has the panel lay the text out once as
 * glyph commands. Each frame then draws the picture at the top left with the glyphs over it. A
 * missing file or a picture that does not decode returns before any sheet is made.
 */
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "FrontEnd/Screens/ScreenLoop.h"
#include "FrontEnd/Screens/Screens.h"
#include "Render/DrawCommand.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Images/Tga.h"

#include <vector>

namespace
{
void DrawGlyph(FRenderer& Renderer, const FSpriteSheet& Glyphs, const FDrawCommand& Command)
{
    const FGafFrame& Frame = Command.Frame;
    // Bitmap numbers count from 1; a command with 0 has no glyph to draw.
    if (Frame.Bitmap == 0)
    {
        return;
    }
    // The frame's offsets move the glyph from the command's position, and its flags choose the
    // draw mode.
    Renderer.DrawSprite(Glyphs, Frame.Bitmap - 1, Command.X + float(Frame.OffsetX), Command.Y + float(Frame.OffsetY),
                        false, false, DrawModeFromFlags(Frame), 1, 1, Command.ShownWidth, Command.Diffuse,
                        Command.Specular, 1);
}
} // namespace

void ShowTextScreen(const FMenuHost& Host, FRenderer& Renderer, const FResourceArchive& Archive, const FPanel& Panel,
                    std::string_view PicturePath, std::string_view TextPath, int32_t LeftMargin, uint32_t TimeoutMs)
{
    const std::optional<std::vector<uint8_t>> PictureFile = Archive.Read(PicturePath);
    const std::optional<std::vector<uint8_t>> Text = Archive.Read(TextPath);
    if (!PictureFile || !Text)
    {
        return;
    }
    const std::optional<FBitmap> Picture = LoadTgaBitmap(*PictureFile);
    if (!Picture)
    {
        return;
    }
    const std::vector<FDrawCommand> Commands =
        Panel.DrawScreenText(std::string_view(reinterpret_cast<const char*>(Text->data()), Text->size()), LeftMargin);

    FSpriteSheet PictureSheet = Renderer.CreateSpriteSheet(std::span(&*Picture, 1));
    FSpriteSheet Glyphs = Renderer.CreateSpriteSheet(Panel.BonusBitmaps);
    const int64_t Start = Host.Read().NowMs;
    // A time-out of 0 never stops; otherwise the elapsed time is cut to 32 bits before the
    // comparison.
    const auto Stop = [&](int64_t Now) { return TimeoutMs != 0 && uint32_t(Now - Start) >= TimeoutMs; };
    const auto Draw = [&]
    {
        // The picture's top left corner at the screen's, whatever its hot spot.
        Renderer.DrawSprite(PictureSheet, 0, float(-Picture->X), float(-Picture->Y));
        for (const FDrawCommand& Command : Commands)
        {
            DrawGlyph(Renderer, Glyphs, Command);
        }
    };
    RunScreenLoop(Host, Renderer, {.Stop = Stop, .Draw = Draw});
    Renderer.ReleaseSheet(Glyphs);
    Renderer.ReleaseSheet(PictureSheet);
}
