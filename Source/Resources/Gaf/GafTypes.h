#pragma once

// Decoded pictures, animations and fonts of GAF files (and TGA pictures),
// shared by the resource readers, the renderer, the front end and the sound
// layer, which plays the sound events of animation frames.

#include "Resources/Audio/Sample.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A 16-bit RGB555 picture: red in bits 10-14, green 5-9, blue 0-4.
struct FBitmap
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    // Offset of the top-left corner from the point the sprite is drawn at.
    int32_t X = 0;
    int32_t Y = 0;
    // The pixel value drawn transparent; 0xFFFF means none.
    uint16_t KeyColour = 0xFFFF;
    // Width x Height values, rows top to bottom.
    std::vector<uint16_t> Pixels;
};

struct FGafFrame
{
    // 1-based bitmap number in the file's bitmaps; 0 = no bitmap.
    uint32_t Bitmap = 0;
    // Already negated on an axis the frame is mirrored on.
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    // Bit 8 mirrors horizontally, bit 9 vertically; the renderer picks the
    // blend mode from DrawFlags & 0xFE.
    uint32_t DrawFlags = 0;
    bool bMirrorX = false;
    bool bMirrorY = false;
    // Bit 0: the frame plays sound EventValue (1-based) when it starts.
    uint32_t EventFlags = 0;
    uint32_t EventValue = 0;
    // Time the frame is shown, in 14-ms units.
    uint32_t Duration = 0;
};

struct FGafAnimation
{
    std::string Name;
    std::vector<FGafFrame> Frames;
    // 1-based frame a looping animation starts again at.
    uint32_t LoopStart = 0;
    // Bit 1: loops back to LoopStart; bit 5 ping-pong and bit 6 reverse are
    // carried for the tools, not played.
    uint32_t Flags = 0;
    // The file's sound list, shared by every animation of that file.
    std::shared_ptr<std::vector<Sound::FSample>> Sounds;
};

struct FGafSprites
{
    std::vector<FBitmap> Bitmaps;
    std::vector<FGafAnimation> Animations;
};

// One glyph; also the 24-byte record layout of the font files.
struct FGafGlyph
{
    uint32_t Bitmap = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    uint32_t OverlayBitmap = 0;
    int32_t OverlayOffsetX = 0;
    int32_t OverlayOffsetY = 0;
};

struct FGafFont
{
    // Bit 0: proportional; bit 1: the record carries its own draw settings.
    uint32_t Flags = 0;
    int32_t LineGap = 0;
    int32_t CharSpacing = 0;
    int32_t Advance = 0;
    int32_t LineHeight = 0;
    int32_t Baseline = 0;
    uint32_t DrawMode = 1;
    uint32_t Alpha = 255;
    uint32_t Diffuse = 0xFFFFFF;
    uint32_t Specular = 0;
    // Glyph of character code c is Glyphs[c - 1]; at most 256.
    std::vector<FGafGlyph> Glyphs;
};
