/*
 * Decodes a sprite file, picks the bitmap named by its first animation's first frame, and shows it
 * centred through the shared screen loop until the picture time passes. Every check runs before
 * the sheet is made, so an early return has nothing to release.
 */
#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "FrontEnd/Screens/ScreenLoop.h"
#include "FrontEnd/Screens/Screens.h"
#include "Render/Renderer.h"
#include "Resources/Gaf/GafSprites.h"

void ShowPicture(const FMenuHost& Host, FRenderer& Renderer, const FResourceArchive& Archive,
                 std::string_view SpritePath)
{
    const std::optional<FGafSprites> Sprites = LoadGafSprites(Archive, SpritePath);
    if (!Sprites || Sprites->Animations.empty() || Sprites->Animations[0].Frames.empty())
    {
        return;
    }
    // Frame bitmap numbers count from 1, and 0 names no bitmap.
    const uint32_t Number = Sprites->Animations[0].Frames[0].Bitmap;
    if (Number == 0 || Number > Sprites->Bitmaps.size())
    {
        return;
    }
    const FBitmap& Picture = Sprites->Bitmaps[Number - 1];
    // Centred by its size, then moved back by its hot spot, which the sheet
    // adds again when drawing.
    const float X = float((640 - int64_t{Picture.Width}) / 2 - Picture.X);
    // Example: a 200 x 100 picture with hot spot (10, 5) lands at (220 - 10, 190 - 5) = (210,
    // 185).
    const float Y = float((480 - int64_t{Picture.Height}) / 2 - Picture.Y);

    FSpriteSheet Sheet = Renderer.CreateSpriteSheet(Sprites->Bitmaps);
    const int64_t Start = Host.Read().NowMs;
    RunScreenLoop(Host, Renderer,
                  {.Stop = [&](int64_t Now) { return uint32_t(Now - Start) >= PictureScreenMs; },
                   .Draw = [&] { Renderer.DrawSprite(Sheet, Number - 1, X, Y); }});
    Renderer.ReleaseSheet(Sheet);
}
