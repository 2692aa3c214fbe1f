#pragma once

#include "Render/Sprites/SpriteGeometry.h"

#include <cstdint>

// The sprite shaders' push-constant block, std430, 112 bytes.
struct FSpritePushConstants
{
    float Rect[4];
    float UvRect[4];
    float ScreenSize[2];
    float OutlineTexel[2];
    float Diffuse[4];
    float Specular[4];
    float Rotation[4];
    float Soft[4];
};
static_assert(sizeof(FSpritePushConstants) == 112);

struct FSpriteLook
{
    uint32_t Diffuse = 0xFFFFFF;
    uint32_t Specular = 0;
    float Alpha = 1;
    float Rotation = 0;
    bool bSoft = false;
    // Texture size when drawn as a silhouette; 0 otherwise.
    uint32_t OutlineWidth = 0;
    uint32_t OutlineHeight = 0;
};

FSpritePushConstants MakeSpritePushConstants(const FSpriteQuad& Quad, const FSpriteLook& Look, float LogicalWidth);
