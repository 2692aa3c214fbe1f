/*
 * Shows the credits screen. It loads the credits picture and the credits text for the current
 * language, and lays the text out once. The text then scrolls upward over the picture until the
 * bottom of the last glyph has passed the top of the screen, and both sprite sheets are released.
 * If the picture or the text is missing, the screen is not shown.
 */
#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "FrontEnd/Screens/CreditsScroll.h"
#include "FrontEnd/Screens/ScreenLoop.h"
#include "FrontEnd/Screens/Screens.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Render/DrawCommand.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Text/LocalisedText.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
std::string CreditsTextPath()
{
    return "common\\data\\extra\\credits-" + std::string(LanguageCode()) + ".txt";
}

// The lowest glyph bottom of the laid-out text; 0 without glyphs.
int64_t TextBottom(const FMenuArt& Art, const std::vector<FDrawCommand>& Commands)
{
    int64_t Bottom = 0;
    bool bAny = false;
    for (const FDrawCommand& Command : Commands)
    {
        // Bitmap counts from 1 into GlyphBitmaps. Commands with 0 or an out-of-range index are
        // skipped.
        const uint32_t Glyph = Command.Frame.Bitmap;
        if (Glyph == 0 || Glyph > Art.GlyphBitmaps.size())
        {
            continue;
        }
        // A glyph at Y 460 with height 20 has its bottom at 480.
        const int64_t GlyphBottom = int64_t{Art.GlyphBitmaps[Glyph - 1].Height} + int64_t(Command.Y);
        Bottom = bAny ? std::max(Bottom, GlyphBottom) : GlyphBottom;
        bAny = true;
    }
    return Bottom;
}
} // namespace

void RunCredits(const FMenuHost& Host, FRenderer& Renderer, const FResourceArchive& Archive, const FMenuArt& Art)
{
    const std::optional<FGafSprites> Sprites = LoadGafSprites(Archive, CreditsSpritePath);
    const std::optional<std::vector<uint8_t>> Text = Archive.Read(CreditsTextPath());
    if (!Sprites || Sprites->Animations.empty() || Sprites->Animations[0].Frames.empty() || !Text)
    {
        return;
    }
    const FGafFrame Picture = Sprites->Animations[0].Frames[0];
    const std::vector<FDrawCommand> Commands =
        Art.DrawCreditsLine(std::string_view(reinterpret_cast<const char*>(Text->data()), Text->size()));
    const int64_t Bottom = TextBottom(Art, Commands);

    FSpriteSheet PictureSheet = Renderer.CreateSpriteSheet(Sprites->Bitmaps);
    FSpriteSheet Glyphs = Renderer.CreateSpriteSheet(Art.GlyphBitmaps);
    FCreditsScroll Scroll = StartCreditsScroll(Host.FramePeriodMs);
    const auto Draw = [&]
    {
        // The picture is placed by its offsets relative to the centre of the 640 x 480 screen.
        if (Picture.Bitmap != 0 && Picture.Bitmap <= Sprites->Bitmaps.size())
        {
            Renderer.DrawSprite(PictureSheet, Picture.Bitmap - 1, float(Picture.OffsetX + 320),
                                float(Picture.OffsetY + 240));
        }
        // Truncated to whole pixels, so the glyphs land on pixel rows.
        const float Rise = std::trunc(float(Scroll.Offset));
        // Each frame works on a copy, so Commands keeps the laid-out positions.
        for (FDrawCommand Command : Commands)
        {
            Command.Y += Rise;
            SubmitDrawCommand(Renderer, Glyphs, Command);
        }
    };
    RunScreenLoop(Host, Renderer,
                  {.Stop = [&](int64_t) { return Scroll.Offset + double(Bottom) < 0; },
                   .Advance = [&](int64_t Now) { AdvanceCreditsScroll(Scroll, Now); },
                   .Draw = Draw});
    Renderer.ReleaseSheet(Glyphs);
    Renderer.ReleaseSheet(PictureSheet);
}
