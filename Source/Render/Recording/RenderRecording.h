#pragma once

// What a renderer in recording mode keeps instead of drawing: every call that
// would have reached the screen, frame by frame, so that tests and tools can
// check a screen's exact draw list without a window or a GPU.

#include "Render/RenderTypes.h"

#include <cstdint>
#include <vector>

enum class ERecordedKind : uint8_t
{
    Sprite = 0,
    Bloom = 1,
    DimmedBackground = 2,
    ChromaticAberration = 3,
};

struct FRecordedDraw
{
    ERecordedKind Kind = ERecordedKind::Sprite;
    uint32_t Texture = NoTexture;
    uint64_t Frame = 0;
    // The position as given; the draw offset in effect is kept beside it.
    float X = 0;
    float Y = 0;
    float OffsetX = 0;
    float OffsetY = 0;
    bool bFlipX = false;
    bool bFlipY = false;
    EDrawMode Mode = EDrawMode::Normal;
    EStencilMode Stencil = EStencilMode::Off;
    float ScaleX = 1;
    float ScaleY = 1;
    uint32_t ShownWidth = 0xFFFFFFFF;
    uint32_t Diffuse = 0xFFFFFF;
    uint32_t Specular = 0;
    float Alpha = 1;
    float Rotation = 0;
    float CentreX = 0;
    float CentreY = 0;
    // Of a chromatic aberration.
    float Strength = 0;
};

struct FRecordedFrame
{
    float LogicalWidth = 640;
    std::vector<FRecordedDraw> Draws;
    FColorOffset ColorOffset{};
};

// A texture as the recording renderer holds it: its size and pixels.
struct FRecordedTexture
{
    bool bLive = false;
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint32_t> Pixels;
};
