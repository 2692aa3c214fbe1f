#pragma once

// The value types that every screen shares with the renderer: textures,
// sprite sheets and the blend and stencil modes.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

// The index is the sprite pipeline's index.
enum class EDrawMode : uint8_t
{
    Normal = 0,
    Additive = 1,
    InverseSource = 2,
    AlphaBlend = 3,
    Screen = 4,
    Brighten = 5,
    Soft = 6,
};

inline constexpr uint32_t DrawModeCount = 7;

enum class EStencilMode : uint8_t
{
    Off = 0,
    Mark = 1,
    Unmark = 2,
    Silhouette = 3,
    Unmarked = 4,
};

// One GPU texture; its handle is its index in the renderer's texture table.
struct FTexture
{
    VkImage Image = VK_NULL_HANDLE;
    VkDeviceMemory Memory = VK_NULL_HANDLE;
    VkImageView View = VK_NULL_HANDLE;
    VkDescriptorSet DescriptorSet = VK_NULL_HANDLE;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// An off-screen target of the screen effects: the same shape as a texture.
using FRenderTarget = FTexture;

// One drawable rectangle of a texture.
struct FSpriteFrame
{
    // Inner rectangle in normalised texture coordinates.
    float U0 = 0;
    float V0 = 0;
    float U1 = 0;
    float V1 = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    // Offset of the frame's top-left corner from the drawing position.
    int32_t PivotX = 0;
    int32_t PivotY = 0;
};

inline constexpr uint32_t NoTexture = 0xFFFFFFFF;

// A sheet owns its frame list only; its texture lives until the renderer
// releases it.
struct FSpriteSheet
{
    uint32_t Texture = NoTexture;
    std::vector<FSpriteFrame> Frames;
};
