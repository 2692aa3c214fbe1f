/*
 * Fits the logical screen, LogicalHeight units high and a given width wide, into the window by the
 * smaller of the two axis scales and centres it. The float letterbox and the two whole-pixel
 * rectangles all come from that same scale.
 */
#include "Render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace
{
uint32_t TruncatedAtLeast(float Value, uint32_t Least)
{
    // Non-positive values become 0 before the cast, and positive ones truncate toward zero; the
    // floor Least is applied last.
    return std::max<uint32_t>(Least, Value > 0 ? static_cast<uint32_t>(Value) : 0);
}

// The logical height and the given logical width fitted into the window,
// centred: a pixel rectangle of trunc'd size and origin.
FPixelRect CentredPixelRect(uint32_t WindowWidth, uint32_t WindowHeight, float LogicalWidth, float RegionWidth)
{
    const float W = static_cast<float>(WindowWidth);
    const float H = static_cast<float>(WindowHeight);
    // For example, a 1920 x 1080 window at logical width 640 gives min(2.25, 3) = 2.25. A region
    // of 640 units then spans 1440 pixels starting at X = 240, with Y = 0.
    const float Scale = std::min(H / LogicalHeight, W / LogicalWidth);
    FPixelRect Rect;
    // Width and height are at least 1 pixel, so even a window too small to hold a whole pixel
    // yields a non-empty rectangle.
    Rect.Width = TruncatedAtLeast(Scale * RegionWidth, 1);
    Rect.Height = TruncatedAtLeast(Scale * LogicalHeight, 1);
    // The origin is clamped at 0, not 1, since a region exactly filling the window starts at the
    // edge.
    Rect.X = TruncatedAtLeast((W - Scale * RegionWidth) / 2, 0);
    Rect.Y = TruncatedAtLeast((H - Scale * LogicalHeight) / 2, 0);
    return Rect;
}
} // namespace

FLetterbox ComputeLetterbox(float WindowWidth, float WindowHeight, float LogicalWidth)
{
    FLetterbox Box;
    Box.Scale = std::min(WindowHeight / LogicalHeight, WindowWidth / LogicalWidth);
    Box.Width = Box.Scale * LogicalWidth;
    Box.Height = Box.Scale * LogicalHeight;
    Box.X = (WindowWidth - Box.Width) / 2;
    Box.Y = (WindowHeight - Box.Height) / 2;
    return Box;
}

FPixelRect ComputeEffectViewport(uint32_t WindowWidth, uint32_t WindowHeight, float LogicalWidth)
{
    return CentredPixelRect(WindowWidth, WindowHeight, LogicalWidth, LogicalWidth);
}

FPixelRect ComputeCaptureRegion(uint32_t WindowWidth, uint32_t WindowHeight, float LogicalWidth)
{
    // With a logical width above 640, this rectangle is narrower than the effect viewport but
    // centred on the same point, so the logical units past the middle 640 are left out.
    return CentredPixelRect(WindowWidth, WindowHeight, LogicalWidth, 640.0f);
}
