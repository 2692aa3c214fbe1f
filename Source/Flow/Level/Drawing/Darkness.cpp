/*
 * Draws darkness around a point. First, four bands of a 1×1 sheet cover the view outside a window
 * around the point. Then the dark-zone GAF's first frame is drawn four times, flipped, across that
 * window. The pixel sheet is made on the first call, and the zone GAF is kept after its first
 * successful load. ReleaseDarkness frees both sheets and the zone data.
 */
#include "Flow/Level/Drawing/Darkness.h"

#include "Render/DrawCommand.h"
#include "Render/Renderer.h"
#include "Resources/Gaf/GafSprites.h"

#include <algorithm>

namespace
{
constexpr const char* DarkZoneFile = "common\\data\\object\\fx\\darkzone.gaf";
constexpr float QuadrantWidth = 188.0f;
constexpr float QuadrantHeight = 154.0f;

void Band(FDarknessContext& Context, float X, float Y, float Width, float Height)
{
    // Width and height go in as scale factors; for the 1×1 pixel they equal the band's size in
    // pixels.
    Context.Renderer.DrawSprite(*Context.Darkness.PixelSheet, 0, X, Y, false, false, EDrawMode::Normal, Width, Height,
                                0xFFFFFFFF, 0, 0, 1.0f);
}

void DrawBands(FDarknessContext& Context, int64_t Top, int64_t Bottom, int64_t Left, int64_t Right)
{
    const int64_t W = Context.ViewWidth;
    // The view height is taken as 480, and the top and bottom are clipped into 0..480.
    const int64_t T = std::max<int64_t>(Top, 0);
    const int64_t M = std::min<int64_t>(Bottom, 480);
    // The top and bottom bands span the full width, while the side bands cover only the rows
    // between them, so no area is covered twice.
    if (W > 0 && Top > 0)
    {
        Band(Context, 0, 0, float(W), float(T));
    }
    if (W > 0 && M < 480)
    {
        Band(Context, 0, float(M), float(W), float(480 - M));
    }
    if (Left > 0 && T < M)
    {
        Band(Context, 0, float(T), float(Left), float(M - T));
    }
    // Right is clipped to the view width, so a window reaching past the right edge gives no right
    // band.
    const int64_t R = std::min(W, Right);
    if (R < W && T < M)
    {
        Band(Context, float(R), float(T), float(W - R), float(M - T));
    }
}

void LoadZone(FDarknessContext& Context)
{
    FDarkness& Darkness = Context.Darkness;
    if (Darkness.Zone)
    {
        return;
    }
    // A failed load is tried again on the next call.
    std::optional<FGafSprites> Sprites = LoadGafSprites(Context.Archive, DarkZoneFile);
    if (!Sprites)
    {
        return;
    }
    Darkness.Zone = std::move(*Sprites);
    Darkness.ZoneSheet = Context.Renderer.CreateSpriteSheet(Darkness.Zone->Bitmaps);
}

void DrawVignette(FDarknessContext& Context, float Left, float Top)
{
    const FDarkness& Darkness = Context.Darkness;
    if (!Darkness.Zone || !Darkness.ZoneSheet || Darkness.Zone->Animations.empty() ||
        Darkness.Zone->Animations[0].Frames.empty())
    {
        return;
    }
    const FGafFrame& Frame = Darkness.Zone->Animations[0].Frames[0];
    const uint32_t Bitmap = Frame.Bitmap;
    // Frame bitmap numbers are 1-based; 0, or a number past the list, means there is nothing to
    // draw.
    if (Bitmap == 0 || Bitmap > Darkness.Zone->Bitmaps.size())
    {
        return;
    }
    const FBitmap& Picture = Darkness.Zone->Bitmaps[Bitmap - 1];
    if (Picture.Width == 0 || Picture.Height == 0)
    {
        return;
    }
    // Each copy is scaled to cover 188×154: a bitmap 94 pixels wide gets an X scale of 2.
    const float ScaleX = QuadrantWidth / float(Picture.Width);
    const float ScaleY = QuadrantHeight / float(Picture.Height);
    const EDrawMode Mode = DrawModeFromFlags(Frame);
    const auto Quadrant = [&](float X, float Y, bool bFlipX, bool bFlipY)
    {
        Context.Renderer.DrawSprite(*Darkness.ZoneSheet, Bitmap - 1, X, Y, bFlipX, bFlipY, Mode, ScaleX, ScaleY,
                                    0xFFFFFFFF, 0xFFFFFF, 0, 1.0f);
    };
    Quadrant(Left, Top, false, false);
    // The other three copies sit two quadrant sizes to the right, below, or both, each flipped on
    // the matching axis.
    Quadrant(Left + 2 * QuadrantWidth, Top, true, false);
    Quadrant(Left, Top + 2 * QuadrantHeight, false, true);
    Quadrant(Left + 2 * QuadrantWidth, Top + 2 * QuadrantHeight, true, true);
}
} // namespace

void DrawDarkness(FDarknessContext& Context, float X, float Y, int32_t CameraX, int32_t CameraY)
{
    // Rounds to the nearest pixel, so 10.5 becomes 11.
    const int64_t PixelX = static_cast<int64_t>(static_cast<double>(X) + 0.5);
    const int64_t PixelY = static_cast<int64_t>(static_cast<double>(Y) + 0.5);
    // Window edges in view coordinates: a point at view X 300 gives a left edge of 106 and a right
    // edge of 478.
    const int64_t Top = PixelY - CameraY - 168;
    const int64_t Bottom = PixelY - CameraY + 137;
    const int64_t Left = PixelX - CameraX - 194;
    const int64_t Right = PixelX - CameraX + 178;
    FDarkness& Darkness = Context.Darkness;
    if (!Darkness.PixelSheet)
    {
        FBitmap Pixel;
        Pixel.Width = 1;
        Pixel.Height = 1;
        Pixel.KeyColour = 0;
        Pixel.Pixels = {0x7FFF};
        // The 1×1 sheet is made once and kept until ReleaseDarkness.
        Darkness.PixelSheet = Context.Renderer.CreateSpriteSheet(std::span<const FBitmap>(&Pixel, 1));
    }
    DrawBands(Context, Top, Bottom, Left, Right);
    // The bands are drawn even while the zone GAF is not loaded.
    LoadZone(Context);
    DrawVignette(Context, float(Left), float(Top));
}

void ReleaseDarkness(FDarkness& Darkness, FRenderer& Renderer)
{
    // Each sheet that exists is released and emptied, so a second call skips it.
    for (std::optional<FSpriteSheet>* Sheet : {&Darkness.PixelSheet, &Darkness.ZoneSheet})
    {
        if (*Sheet)
        {
            Renderer.ReleaseSheet(**Sheet);
            Sheet->reset();
        }
    }
    Darkness.Zone.reset();
}
