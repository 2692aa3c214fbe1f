#pragma once

// A tiny RGB555 canvas for the demo folder's procedural pictures: filled
// shapes, outlines and text from the built-in pixel font.

#include "Core/Vector2.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <string_view>

namespace DemoGame
{
// The RGB555 value of an 8-bit-per-channel colour 0xRRGGBB.
uint16_t Colour(uint32_t Rgb);

// The pixel value the demo pictures leave see-through.
inline constexpr uint16_t Transparent = 0x7C1F;

class FCanvas
{
public:
    FCanvas(uint32_t Width, uint32_t Height, uint16_t Fill = Transparent);

    void Set(int32_t X, int32_t Y, uint16_t Value);
    void FillRect(int32_t X, int32_t Y, int32_t Width, int32_t Height, uint16_t Value);
    // One pixel wide.
    void FrameRect(int32_t X, int32_t Y, int32_t Width, int32_t Height, uint16_t Value);
    void FillCircle(float CentreX, float CentreY, float Radius, uint16_t Value);
    void FillTriangle(FVector2 A, FVector2 B, FVector2 C, uint16_t Value);
    void Line(FVector2 From, FVector2 To, float Thickness, uint16_t Value);
    // Text in the pixel font, Scale pixels per font pixel; returns the pen
    // x after it.
    int32_t Text(int32_t X, int32_t Y, std::string_view Text, uint16_t Value, int32_t Scale = 1);

    // The picture, drawn with its hot spot (centre unless given) at the
    // sprite's position, keyed on Transparent.
    FBitmap Bitmap() const;
    FBitmap Bitmap(int32_t HotX, int32_t HotY) const;
    // The picture cut down to its drawn pixels, its hot spot still at the
    // canvas centre: a small part of a large canvas costs little in a file.
    FBitmap TrimmedBitmap() const;
    uint32_t Width() const { return CanvasWidth; }
    uint32_t Height() const { return CanvasHeight; }

private:
    uint32_t CanvasWidth;
    uint32_t CanvasHeight;
    std::vector<uint16_t> Pixels;
};
} // namespace DemoGame
