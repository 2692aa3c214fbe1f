#pragma once

#include <cstdint>

// The logical screen (width L, 480 high) scaled uniformly into the window
// and centred; the spare sides stay black.
inline constexpr float LogicalHeight = 480.0f;

struct FLetterbox
{
    float Scale = 1;
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
};

// A whole-pixel rectangle of the window.
struct FPixelRect
{
    uint32_t X = 0;
    uint32_t Y = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

FLetterbox ComputeLetterbox(float WindowWidth, float WindowHeight, float LogicalWidth);

// The letterbox viewport in whole pixels, as the effect passes copy it.
FPixelRect ComputeEffectViewport(uint32_t WindowWidth, uint32_t WindowHeight, float LogicalWidth);

// The middle 640 x 480 logical units of the view, which a screen capture
// keeps whatever the logical width.
FPixelRect ComputeCaptureRegion(uint32_t WindowWidth, uint32_t WindowHeight, float LogicalWidth);
