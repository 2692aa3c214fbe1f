#pragma once

// The renderer's recording mode: textures and sheets are kept as plain
// pictures and each frame's calls are written down instead of drawn.

#include "Render/Recording/RenderRecording.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

struct FAtlas;

struct FRenderRecorder
{
    // The software driver's maxImageDimension2D, so that sheets are laid out
    // here as the renderer lays them out on the test machines.
    static constexpr uint32_t MaxTextureSide = 16384;

    // Texture slots are handed out, reused and limited as the real renderer
    // does, so that a screen which leaks textures fails here too.
    uint32_t CreateTexture(uint32_t Width, uint32_t Height, std::span<const uint32_t> Pixels);
    FSpriteSheet SheetFromAtlas(FAtlas&& Atlas);
    void UpdatePixels(uint32_t Texture, std::span<const uint32_t> Pixels);
    void ReleaseTexture(uint32_t Texture);
    void ReleaseTextures();
    uint32_t LiveTextureCount() const;
    const FRecordedTexture* FindTexture(uint32_t Texture) const;

    bool BeginFrame(float LogicalWidth);
    bool EndFrame();
    void Record(const FRecordedDraw& Draw);
    std::span<const FRecordedFrame> Frames() const;

    // A capture request is answered when the frame ends, with a black
    // picture of the requested size: there are no pixels to read back.
    void RequestCapture(uint32_t Width, uint32_t Height);
    std::optional<std::vector<uint16_t>> TakeCapture();

    std::vector<FRecordedTexture> Textures;
    std::vector<FRecordedFrame> EndedFrames;
    FRecordedFrame Current;
    // Draw lists of dropped frames, reused so that a long run does not touch
    // fresh memory every frame.
    std::vector<std::vector<FRecordedDraw>> SpareDraws;
    bool bFrameOpen = false;
    // When given, a framebuffer without area (a minimised window) refuses
    // frames as the real renderer does.
    std::optional<std::pair<int, int>> FramebufferSizeOverride;
    float OffsetX = 0;
    float OffsetY = 0;
    EStencilMode Stencil = EStencilMode::Off;
    FColorOffset ColorOffset{};
    FColorOffset BaseColorOffset{};
    std::optional<FSpriteSheet> WhiteSheet;
    uint32_t CaptureWidth = 0;
    uint32_t CaptureHeight = 0;
    bool bCaptureRequested = false;
    std::optional<std::vector<uint16_t>> Capture;
};
