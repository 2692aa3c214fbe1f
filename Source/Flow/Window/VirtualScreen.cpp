/*
 * Maps between window pixels and the virtual screen. It uses one uniform scale, the smaller of the
 * height and width ratios, plus offsets that centre the picture. Cursor reads divide by the
 * transform and clamp; cursor writes multiply.
 */
#include "Flow/Window/VirtualScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>

FVirtualScreenTransform VirtualScreenTransformFor(int32_t WindowWidth, int32_t WindowHeight, float LogicalWidth)
{
    const double Width = WindowWidth;
    const double Height = WindowHeight;
    const double Logical = LogicalWidth;
    // For a 1920×1080 window and logical width 640, the ratios are 2.25 and 3. So the scale is
    // 2.25, OffsetX is (1920-1440)/2 = 240, and OffsetY is 0. The negated test below also rejects
    // NaN.
    const double Scale = std::min(Height / VirtualScreenHeight, Width / Logical);
    // A minimised window (or a nonsense width) has no picture to map onto.
    if (!(Scale > 0.0) || !std::isfinite(Scale))
    {
        return {1.0, 0.0, 0.0};
    }
    return {Scale, (Width - Scale * Logical) / 2.0, (Height - Scale * VirtualScreenHeight) / 2.0};
}

FVirtualScreenTransform GetVirtualScreenTransform(FInputBackend& Backend, float LogicalWidth)
{
    const FWindowRect Rect = Backend.GetWindowStatus().Rect;
    return VirtualScreenTransformFor(Rect.Width, Rect.Height, LogicalWidth);
}

namespace
{
// Truncation to 32 bits that stays defined for a cursor far outside.
int32_t ToInt32(double Value)
{
    // NaN is the only value unequal to itself, and it maps to 0.
    if (!(Value == Value))
    {
        return 0;
    }
    return static_cast<int32_t>(
        std::clamp(Value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}
} // namespace

FVirtualPoint GetVirtualCursor(FInputBackend& Backend, float LogicalWidth)
{
    const FVirtualScreenTransform Transform = GetVirtualScreenTransform(Backend, LogicalWidth);
    const FCursorPosition Cursor = Backend.GetCursorPosition();
    // Floor, not truncation, so a cursor in the left bar lands below 0 and is clamped to 0.
    const int32_t X = ToInt32(std::floor((Cursor.X - Transform.OffsetX) / Transform.Scale));
    const int32_t Y = ToInt32(std::floor((Cursor.Y - Transform.OffsetY) / Transform.Scale));
    // For width 640 the right edge is 639. A width under 1 gives 0.
    const int32_t Right = std::max(ToInt32(LogicalWidth) - 1, 0);
    return {std::clamp(X, 0, Right), std::clamp(Y, 0, int32_t(VirtualScreenHeight) - 1)};
}

void SetVirtualCursor(FInputBackend& Backend, int32_t X, int32_t Y)
{
    const FVirtualScreenTransform Transform = GetVirtualScreenTransform(Backend, MenuLogicalWidth);
    // The 0.5 centres the cursor in the pixel. With scale 2.25 and OffsetX 240, pixel 0 goes to
    // 241.125.
    Backend.SetCursorPosition(
        {(X + 0.5) * Transform.Scale + Transform.OffsetX, (Y + 0.5) * Transform.Scale + Transform.OffsetY});
}
