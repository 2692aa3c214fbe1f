#pragma once

// The one renderer of the program: Vulkan 1.3 with dynamic rendering and
// synchronization2 on a GLFW window. Everything is a textured quad on a
// logical screen 480 units high, letterboxed into the window.
//
// A renderer started with StartRecording draws nothing: it keeps every frame's
// calls (Render/Recording/RenderRecording.h) for tests and tools.

#include "Render/Recording/RenderRecording.h"
#include "Render/RenderTypes.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct GLFWwindow;
struct FRendererImpl;
struct FRenderRecorder;

class FRenderer
{
public:
    FRenderer();
    ~FRenderer();
    FRenderer(const FRenderer&) = delete;
    FRenderer& operator=(const FRenderer&) = delete;

    // Device and frame.
    // With a log, the Khronos validation layer runs and each of its errors
    // is appended there (tests); the game runs without.
    bool Init(GLFWwindow* InWindow, std::vector<std::string>* ValidationLog = nullptr);
    bool BeginFrame(float InLogicalWidth);
    EFrameResult EndFrame();
    bool HasStencil() const;
    void Shutdown();

    // Textures and sheets. Textures live until ReleaseTextures (all of them)
    // or ReleaseTexture (one); both are called between frames only.
    uint32_t CreateTexture(uint32_t Width, uint32_t Height, std::span<const uint32_t> Pixels);
    // A sheet that no texture of this device can hold is left out with a
    // message naming Source (the file the pictures came from) when given.
    FSpriteSheet CreateSpriteSheet(std::span<const FBitmap> Bitmaps, std::string_view Source = {});
    FSpriteSheet CreateBlankSheet(uint32_t Width, uint32_t Height);
    void UpdateSheetPixels(const FSpriteSheet& Sheet, std::span<const uint32_t> Pixels);
    FSpriteSheet CreateRadialSheet(const std::function<float(float)>& Value);
    FSpriteSheet CreateFrameSheet(uint32_t FrameWidth, uint32_t FrameHeight,
                                  std::span<const std::vector<uint32_t>> Frames);
    const FSpriteSheet& GetWhiteSheet();
    void ReleaseTextures();
    // Frees one texture so that a caller which makes textures again and again
    // (thumbnails, streamed pictures) stays below the texture limit; the slot
    // is handed out again by a later CreateTexture.
    void ReleaseTexture(uint32_t Texture);
    void ReleaseSheet(FSpriteSheet& Sheet);
    uint32_t LiveTextureCount() const;

    // Sprite drawing.
    void DrawSprite(const FSpriteSheet& Sheet, uint64_t Frame, float X, float Y, bool bFlipX = false,
                    bool bFlipY = false, EDrawMode Mode = EDrawMode::Normal, float ScaleX = 1, float ScaleY = 1,
                    uint32_t ShownWidth = 0xFFFFFFFF, uint32_t Diffuse = 0xFFFFFF, uint32_t Specular = 0,
                    float Alpha = 1, float Rotation = 0, float CentreX = 0, float CentreY = 0);
    void SetStencilMode(EStencilMode Mode);
    void SetDrawOffset(float X, float Y);

    // Screen effects, colour offset and capture.
    void ApplyBloom();
    void DrawDimmedBackground();
    void ApplyChromaticAberration(float Strength);
    void SetColorOffset(const FColorOffset& Offset);
    void SetBaseColorOffset(const FColorOffset& Offset);
    void RestoreColorOffset();
    FColorOffset GetColorOffset() const;
    FColorOffset GetBaseColorOffset() const;
    void RequestScreenCapture(uint32_t Width, uint32_t Height);
    std::optional<std::vector<uint16_t>> TakeScreenCapture();

    // Recording mode, instead of Init: no window, no device.
    void StartRecording();
    bool IsRecording() const { return Recorder != nullptr; }
    // The frames ended so far (the oldest are dropped past a few hundred),
    // the last one last; empty outside recording mode.
    std::span<const FRecordedFrame> GetRecordedFrames() const;
    // The live texture of a handle in recording mode, or nothing.
    const FRecordedTexture* GetRecordedTexture(uint32_t Texture) const;

    // Diagnostics for tests and debugging; none of them is on in the game.
    // A size that stands for the window's framebuffer until it is cleared,
    // so that a window with no area can be simulated (in recording mode
    // too).
    void SetFramebufferSizeOverride(std::optional<std::pair<int, int>> Size);
    // Captures the finished frame, colour offset quads included.
    void SetCaptureAfterColorOffset(bool bAfter);
    uint32_t GetSwapchainCreations() const;
    uint32_t GetSwapchainWidth() const;
    uint32_t GetSwapchainHeight() const;
    bool AreEffectsSupported() const;
    // The longest side a texture may have; a sprite sheet that would be
    // longer is spread over several textures.
    uint32_t GetMaxTextureSide() const;
    // The physical device's own name ("Recording" in recording mode, empty
    // before Init).
    std::string GetDeviceName() const;

private:
    std::unique_ptr<FRendererImpl> Impl;
    std::unique_ptr<FRenderRecorder> Recorder;
};
