#pragma once

// All drawing and cursor positions are on a virtual screen 480 units high
// and L units wide (640 for menus and screens, the view width in a level),
// centred in the window with bars on the longer side.

#include "Platform/Input/InputBackend.h"

#include <cstdint>

inline constexpr double VirtualScreenHeight = 480.0;
inline constexpr float MenuLogicalWidth = 640.0f;

// A virtual pixel (x, y) starts at window coordinates
// (x * Scale + OffsetX, y * Scale + OffsetY).
struct FVirtualScreenTransform
{
    double Scale = 1.0;
    double OffsetX = 0.0;
    double OffsetY = 0.0;
};

struct FVirtualPoint
{
    int32_t X = 0;
    int32_t Y = 0;
};

// The transform for a window of that size; a minimised window gives {1, 0, 0}.
FVirtualScreenTransform VirtualScreenTransformFor(int32_t WindowWidth, int32_t WindowHeight, float LogicalWidth);

FVirtualScreenTransform GetVirtualScreenTransform(FInputBackend& Backend, float LogicalWidth);

// The cursor's virtual pixel, clamped to the virtual screen.
FVirtualPoint GetVirtualCursor(FInputBackend& Backend, float LogicalWidth);

// Puts the cursor on the centre of a pixel of the 640-wide virtual screen.
void SetVirtualCursor(FInputBackend& Backend, int32_t X, int32_t Y);
