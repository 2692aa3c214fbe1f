/*
 * Turns game bitmaps and generated pictures into texture pages plus frames with normalised texture
 * coordinates. PackSpriteAtlas sizes one bordered cell per bitmap and asks LayoutSheet where each
 * cell goes. It then fills zeroed pages and records each frame's coordinates over the inner
 * picture. MakeSheet hands the pages to a texture maker. PackFrameAtlas grids equal-sized
 * generated frames, such as the progress-ring frames of MakeRingFrames, and MakeRadialPixels draws
 * one 256 x 256 grey picture.
 */
#include "Render/Sprites/SpriteAtlas.h"

#include "Render/Sprites/SheetLayout.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
uint32_t Widen5(uint32_t Channel)
{
    // Repeats the top three bits in the low bits so 0 maps to 0 and 31 to 255 (248 | 7).
    return (Channel << 3) | (Channel >> 2);
}

uint32_t RoundToByte(float Value)
{
    // Clamped before scaling so out-of-range inputs saturate; 0.5 gives 127.5, which rounds to
    // 128.
    return static_cast<uint32_t>(std::lround(std::clamp(Value, 0.0f, 1.0f) * 255.0f));
}

float Saturate(float Value)
{
    return std::clamp(Value, 0.0f, 1.0f);
}

// The picture at (x + 1, y + 1) of its cell, with edge pixels repeated into
// the border. A bitmap whose pixel list is short copies nothing.
void CopyBordered(FAtlasPage& Page, const FBitmap& Bitmap, FCellPlace Cell)
{
    const uint32_t W = Bitmap.Width, H = Bitmap.Height;
    // Comparing Pixels.size() / W against H checks the pixel count without computing W * H.
    if (W == 0 || H == 0 || Bitmap.Pixels.size() / W < H)
    {
        return;
    }
    for (uint32_t J = 0; J < H + 2; ++J)
    {
        // Rows -1 and H clamp to the first and last picture rows, filling the top and bottom
        // border; columns do the same for the sides.
        const uint32_t SourceRow = std::clamp<int64_t>(int64_t(J) - 1, 0, H - 1);
        // Requires the whole (W + 2) x (H + 2) cell at (Cell.X, Cell.Y) to lie inside the page, as
        // the layout places it; nothing is bounds-checked here.
        uint32_t* Out = &Page.Pixels[size_t(Cell.Y + J) * Page.Width + Cell.X];
        for (uint32_t K = 0; K < W + 2; ++K)
        {
            const uint32_t SourceColumn = std::clamp<int64_t>(int64_t(K) - 1, 0, W - 1);
            Out[K] = ConvertRgb555(Bitmap.Pixels[size_t(SourceRow) * W + SourceColumn], Bitmap.KeyColour);
        }
    }
}
} // namespace

uint32_t ConvertRgb555(uint16_t Value, uint16_t KeyColour)
{
    // Compares all 16 bits, so the top bit must match the key too; any other value becomes opaque
    // with each 5-bit channel widened.
    if (Value == KeyColour)
    {
        return 0;
    }
    return PackRgba(Widen5((Value >> 10) & 31), Widen5((Value >> 5) & 31), Widen5(Value & 31), 255);
}

std::expected<FAtlas, std::string> PackSpriteAtlas(std::span<const FBitmap> Bitmaps, uint32_t MaxSide)
{
    FAtlas Atlas;
    // No bitmaps gives an atlas with no pages and no frames, without running the layout.
    if (Bitmaps.empty())
    {
        return Atlas;
    }
    std::vector<FCellSize> Cells;
    Cells.reserve(Bitmaps.size());
    for (const FBitmap& Bitmap : Bitmaps)
    {
        // Two extra pixels on each axis hold the repeated border.
        Cells.push_back({Bitmap.Width + 2, Bitmap.Height + 2});
    }
    const std::optional<FSheetLayout> Layout = LayoutSheet(Cells, MaxSide);
    // The layout fails only when some cell is wider or taller than MaxSide; the message names the
    // bitmap with the largest side.
    if (!Layout)
    {
        const auto Largest = std::ranges::max_element(
            Bitmaps, {}, [](const FBitmap& Bitmap) { return std::max(Bitmap.Width, Bitmap.Height); });
        return std::unexpected(fmt::format("a picture of {} x {} pixels does not fit a texture of at most {} x {}",
                                           Largest->Width, Largest->Height, MaxSide, MaxSide));
    }
    for (const FCellSize Page : Layout->Pages)
    {
        // Pages start as all zero, so any space that no cell covers stays transparent.
        Atlas.Pages.push_back({Page.Width, Page.Height, std::vector<uint32_t>(size_t(Page.Width) * Page.Height, 0)});
    }
    for (size_t Index = 0; Index < Bitmaps.size(); ++Index)
    {
        const FBitmap& Bitmap = Bitmaps[Index];
        const FCellPlace Cell = Layout->Cells[Index];
        FAtlasPage& Page = Atlas.Pages[Cell.Page];
        CopyBordered(Page, Bitmap, Cell);
        const float A = static_cast<float>(Page.Width), B = static_cast<float>(Page.Height);
        FSpriteFrame Frame;
        // Coordinates span only the inner picture, one pixel in from the cell corner; a 30-wide
        // bitmap at X 0 on a 512-wide page runs from U 1/512 to 31/512.
        Frame.U0 = float(Cell.X + 1) / A;
        Frame.V0 = float(Cell.Y + 1) / B;
        Frame.U1 = float(Cell.X + Bitmap.Width + 1) / A;
        Frame.V1 = float(Cell.Y + Bitmap.Height + 1) / B;
        Frame.Width = Bitmap.Width;
        Frame.Height = Bitmap.Height;
        // The bitmap's X, Y offset becomes the pivot that PlaceSprite adds to the placement point.
        Frame.PivotX = Bitmap.X;
        Frame.PivotY = Bitmap.Y;
        Frame.Page = Cell.Page;
        Atlas.Frames.push_back(Frame);
    }
    return Atlas;
}

FSpriteSheet MakeSheet(FAtlas&& Atlas, const std::function<uint32_t(const FAtlasPage&)>& MakeTexture)
{
    FSpriteSheet Sheet;
    for (const FAtlasPage& Page : Atlas.Pages)
    {
        const uint32_t Texture = MakeTexture(Page);
        // The first texture made fills Sheet.Texture while it still holds NoTexture; later ones
        // are appended to MorePages in page order.
        if (Sheet.Texture == NoTexture)
        {
            Sheet.Texture = Texture;
        }
        else
        {
            Sheet.MorePages.push_back(Texture);
        }
    }
    // Frames move over unchanged, so their Page values still count pages in this order.
    Sheet.Frames = std::move(Atlas.Frames);
    return Sheet;
}

FAtlas PackFrameAtlas(uint32_t FrameWidth, uint32_t FrameHeight, std::span<const std::vector<uint32_t>> Frames)
{
    const uint32_t Count = static_cast<uint32_t>(Frames.size());
    // At most 18 columns; 33 frames give 18 columns and 2 rows, and zero frames still make a
    // one-cell page.
    const uint32_t Columns = std::clamp<uint32_t>(Count, 1, 18);
    const uint32_t Rows = std::max<uint32_t>(1, (Count + Columns - 1) / Columns);
    // The extra two pixels leave a transparent gap around each frame; unlike CopyBordered, no edge
    // pixels are repeated.
    const uint32_t CellWidth = FrameWidth + 2, CellHeight = FrameHeight + 2;
    FAtlas Atlas;
    FAtlasPage& Page = Atlas.Pages.emplace_back();
    Page.Width = Columns * CellWidth;
    Page.Height = Rows * CellHeight;
    Page.Pixels.assign(size_t(Page.Width) * Page.Height, 0);
    const float A = static_cast<float>(Page.Width), B = static_cast<float>(Page.Height);
    for (uint32_t Index = 0; Index < Count; ++Index)
    {
        const uint32_t CellX = (Index % Columns) * CellWidth, CellY = (Index / Columns) * CellHeight;
        const std::vector<uint32_t>& Source = Frames[Index];
        // A frame with too few pixels stays blank but still gets its place and coordinates.
        if (Source.size() >= size_t(FrameWidth) * FrameHeight)
        {
            for (uint32_t Row = 0; Row < FrameHeight; ++Row)
            {
                std::copy_n(Source.begin() + size_t(Row) * FrameWidth, FrameWidth,
                            Page.Pixels.begin() + size_t(CellY + 1 + Row) * Page.Width + CellX + 1);
            }
        }
        FSpriteFrame Frame;
        Frame.U0 = float(CellX + 1) / A;
        Frame.V0 = float(CellY + 1) / B;
        Frame.U1 = float(CellX + FrameWidth + 1) / A;
        Frame.V1 = float(CellY + FrameHeight + 1) / B;
        Frame.Width = FrameWidth;
        Frame.Height = FrameHeight;
        Atlas.Frames.push_back(Frame);
    }
    return Atlas;
}

std::vector<uint32_t> MakeRadialPixels(const std::function<float(float)>& Value)
{
    std::vector<uint32_t> Pixels(256 * 256);
    for (int Row = 0; Row < 256; ++Row)
    {
        for (int Column = 0; Column < 256; ++Column)
        {
            // Each pixel is sampled at its centre in units of 128 pixels, so distance 1 reaches
            // the middle of each edge and the corners lie near 1.41.
            const float Dx = (float(Column) + 0.5f - 128.0f) / 128.0f;
            const float Dy = (float(Row) + 0.5f - 128.0f) / 128.0f;
            const uint32_t Grey = RoundToByte(Value(std::hypot(Dx, Dy)));
            Pixels[size_t(Row) * 256 + Column] = PackRgba(Grey, Grey, Grey, 255);
        }
    }
    return Pixels;
}

std::vector<std::vector<uint32_t>> MakeRingFrames(float InnerRadius, float OuterRadius)
{
    constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
    std::vector<std::vector<uint32_t>> Frames(RingFrameCount);
    for (uint32_t K = 0; K < RingFrameCount; ++K)
    {
        // Frame K lights K/32 of a turn, so frame 0 has no lit arc and frame 32 is a full circle.
        const float Fill = float(K) / 32.0f;
        std::vector<uint32_t>& Pixels = Frames[K];
        Pixels.resize(size_t(RingFrameWidth) * RingFrameHeight);
        for (uint32_t Cy = 0; Cy < RingFrameHeight; ++Cy)
        {
            for (uint32_t Cx = 0; Cx < RingFrameWidth; ++Cx)
            {
                // One unit is three pixels across and, since the ring is an
                // ellipse twice as wide as high, one and a half down.
                const float Px = (float(Cx) + 0.5f - 108.0f) / 3.0f;
                const float Py = 2.0f * (float(Cy) + 0.5f - 57.0f) / 3.0f;
                const float R = std::hypot(Px, Py);
                // Ring is the band between the radii with edges softened over about a third of a
                // unit; Core is that band shrunk by half a unit on each side.
                const float Ring = Saturate(3 * (R - InnerRadius) + 0.5f) * Saturate(3 * (OuterRadius - R) + 0.5f);
                const float Core =
                    Saturate(3 * (R - InnerRadius - 0.5f) + 0.5f) * Saturate(3 * (OuterRadius - 0.5f - R) + 0.5f);
                float Lit = 0;
                if (Fill > 0)
                {
                    // With y pointing down, atan2(Px, -Py) is zero straight up and grows
                    // clockwise, and the fmod maps negative angles so Turn runs from 0 to 1.
                    const float Angle = std::atan2(Px, -Py);
                    const float Turn = std::fmod(Angle / TwoPi + 1.0f, 1.0f);
                    // (Fill - Turn) * 2π * R is the distance along the circle to the arc's end,
                    // which softens that edge over about a third of a unit.
                    Lit = Saturate((Fill - Turn) * TwoPi * R * 3 + 0.5f);
                }
                const float Grey = Lit * Core * 0.85f;
                // The unlit core keeps a faint 0.2 alpha, the lit part is as opaque as it is grey,
                // and the soft rim outside the core adds 0.35.
                const float Alpha = (1 - Lit) * Core * 0.2f + Grey + (Ring - Core) * 0.35f;
                const uint32_t GreyByte = RoundToByte(Grey);
                Pixels[size_t(Cy) * RingFrameWidth + Cx] = PackRgba(GreyByte, GreyByte, GreyByte, RoundToByte(Alpha));
            }
        }
    }
    return Frames;
}
