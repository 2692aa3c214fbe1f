#pragma once

// The value types that every screen shares with the renderer: textures,
// sprite sheets and the blend and stencil modes.

#include <algorithm>
#include <array>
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
    // Which of its sheet's textures the frame lies on.
    uint32_t Page = 0;
};

inline constexpr uint32_t NoTexture = 0xFFFFFFFF;

// A sheet owns its frame list only; its texture lives until the renderer
// releases it.
struct FSpriteSheet
{
    // Page 0, the only one of nearly every sheet.
    uint32_t Texture = NoTexture;
    // Pages 1 and on, of a sheet whose pictures outgrow one texture.
    std::vector<uint32_t> MorePages;
    std::vector<FSpriteFrame> Frames;

    uint32_t TextureOf(const FSpriteFrame& Frame) const
    {
        if (Frame.Page == 0)
        {
            return Texture;
        }
        return Frame.Page <= MorePages.size() ? MorePages[Frame.Page - 1] : NoTexture;
    }
};

using FColorOffset = std::array<int32_t, 3>;

// Each channel of a colour offset runs from -255 to 255.
inline FColorOffset ClampColorOffset(const FColorOffset& Offset)
{
    FColorOffset Clamped;
    for (size_t Channel = 0; Channel < 3; ++Channel)
    {
        Clamped[Channel] = std::clamp(Offset[Channel], -255, 255);
    }
    return Clamped;
}

inline constexpr uint32_t TextureLimit = 1024;

// How ending a frame went.
enum class EFrameResult : uint8_t
{
    Presented = 0,
    // Presented, but the swapchain no longer matches the window and is made
    // anew at the next frame.
    Suboptimal = 1,
    // The swapchain was out of date: nothing was shown.
    OutOfDate = 2,
    // No frame was open.
    NotStarted = 3,
};
