#pragma once

#include "Render/RenderTypes.h"
#include "Resources/Gaf/GafTypes.h"

#include <expected>
#include <functional>
#include <span>
#include <string>

// RGBA words as the textures take them: red in the low byte, alpha in the
// high byte.
inline constexpr uint32_t PackRgba(uint32_t Red, uint32_t Green, uint32_t Blue, uint32_t Alpha)
{
    return Red | (Green << 8) | (Blue << 16) | (Alpha << 24);
}

// The picture of one texture.
struct FAtlasPage
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint32_t> Pixels;
};

// Atlas pictures with the frames that they hold; each frame names its page.
struct FAtlas
{
    std::vector<FAtlasPage> Pages;
    std::vector<FSpriteFrame> Frames;
};

// A 16-bit RGB555 pixel as an opaque RGBA word; the key colour is
// transparent black.
uint32_t ConvertRgb555(uint16_t Value, uint16_t KeyColour);

// Packs the bitmaps into shelves of an atlas at least 512 wide, each picture
// framed by a one-pixel border repeating its edge pixels. Bitmaps that would
// make the atlas longer than MaxSide, or waste much of it, are packed by
// height onto pages no longer than MaxSide instead; a bitmap larger than
// that is an error.
std::expected<FAtlas, std::string> PackSpriteAtlas(std::span<const FBitmap> Bitmaps, uint32_t MaxSide);

// A sheet of the atlas's frames on the textures that MakeTexture makes of its
// pages.
FSpriteSheet MakeSheet(FAtlas&& Atlas, const std::function<uint32_t(const FAtlasPage&)>& MakeTexture);

// Equal-sized frames in a grid of at most 18 columns on one page, each with a
// one-pixel transparent gap around it.
FAtlas PackFrameAtlas(uint32_t FrameWidth, uint32_t FrameHeight, std::span<const std::vector<uint32_t>> Frames);

// A 256 x 256 grey picture whose brightness is Value(distance from the
// centre), distances in half-widths.
std::vector<uint32_t> MakeRadialPixels(const std::function<float(float)>& Value);

inline constexpr uint32_t RingFrameWidth = 216;
inline constexpr uint32_t RingFrameHeight = 114;
inline constexpr uint32_t RingFrameCount = 33;

// The 33 frames of a progress ring, empty to full, clockwise from the top.
std::vector<std::vector<uint32_t>> MakeRingFrames(float InnerRadius, float OuterRadius);
