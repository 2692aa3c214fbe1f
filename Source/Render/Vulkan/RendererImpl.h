#pragma once

// The Vulkan side of the renderer: device, swapchain, pipelines, textures,
// effects and capture. Only the renderer's own files include this header;
// everything else sees FRenderer.

#include "Render/RenderTypes.h"
#include "Resources/Gaf/GafTypes.h"

#include <vulkan/vulkan.h>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct GLFWwindow;
struct FAtlas;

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

// One frame in flight.
struct FFrameSlot
{
    VkCommandBuffer CommandBuffer = VK_NULL_HANDLE;
    VkSemaphore ImageAvailable = VK_NULL_HANDLE;
    VkFence InFlight = VK_NULL_HANDLE;
};

struct FRendererImpl
{
    FRendererImpl();
    ~FRendererImpl();
    FRendererImpl(const FRendererImpl&) = delete;
    FRendererImpl& operator=(const FRendererImpl&) = delete;

    // Device and frame.
    bool Init(GLFWwindow* InWindow, std::vector<std::string>* InValidationLog);
    bool BeginFrame(float InLogicalWidth);
    VkResult EndFrame();
    bool HasStencil() const { return StencilFormat != VK_FORMAT_UNDEFINED; }
    void Shutdown();

    // Textures and sheets. Textures live until ReleaseTextures (all of them)
    // or ReleaseTexture (one); both are called between frames only.
    uint32_t CreateTexture(uint32_t Width, uint32_t Height, std::span<const uint32_t> Pixels);
    void UploadPixels(VkImage Image, uint32_t Width, uint32_t Height, std::span<const uint32_t> Pixels,
                      VkImageLayout CurrentLayout);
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
    FColorOffset GetColorOffset() const { return ColorOffset; }
    FColorOffset GetBaseColorOffset() const { return BaseColorOffset; }
    void RequestScreenCapture(uint32_t Width, uint32_t Height);
    std::optional<std::vector<uint16_t>> TakeScreenCapture();

    // Diagnostics for tests and debugging; none of them is on in the game.
    void SetFramebufferSizeOverride(std::optional<std::pair<int, int>> Size) { FramebufferSizeOverride = Size; }
    // Captures the finished frame, colour offset quads included.
    void SetCaptureAfterColorOffset(bool bAfter) { bCaptureAfterColorOffset = bAfter; }
    uint32_t GetSwapchainCreations() const { return SwapchainCreations; }
    uint32_t GetSwapchainWidth() const { return SwapchainWidth; }
    uint32_t GetSwapchainHeight() const { return SwapchainHeight; }
    VkFormat GetSwapchainFormat() const { return SwapchainFormat; }
    bool AreEffectsSupported() const { return bEffectsSupported; }

    void CreateInstance();
    void CreateDevice();
    void CreateFrameSlots();
    void CreateSpriteLayouts();
    void CreateEffectLayouts();
    void ChooseStencilFormat();
    bool CreateSwapchain();
    void DestroySwapchainViews();
    void CreateStencilImage();
    uint32_t FindMemoryType(uint32_t TypeBits, uint32_t PropertyFlags) const;
    VkDeviceMemory AllocateBound(VkMemoryRequirements Requirements, uint32_t PropertyFlags);
    // A 2D image of one level and layer in device-local memory.
    VkImage CreateDeviceImage(VkFormat Format, uint32_t Width, uint32_t Height, VkImageUsageFlags Usage,
                              VkDeviceMemory& Memory);
    // Ends rendering and makes the swapchain image a copy source for Stage;
    // EndScreenCopy turns it back and resumes rendering over it.
    VkImage BeginScreenCopy(VkPipelineStageFlags2 Stage);
    void EndScreenCopy(VkPipelineStageFlags2 Stage);
    void BeginRendering(bool bClear);
    void ReadFramebufferSize(int& Width, int& Height) const;
    VkCommandBuffer CurrentCommandBuffer() const { return FrameSlots[FrameIndex].CommandBuffer; }
    void ForgetBoundState();

    void CreatePipelines();
    void DestroySpritePipelines();
    void DestroyEffectPipelines();

    uint32_t AcquireTextureSlot();
    // A texture for each page of the atlas.
    FSpriteSheet SheetFromAtlas(FAtlas&& Atlas);
    void CreateStagingBuffer(std::span<const uint32_t> Pixels, VkBuffer& Buffer, VkDeviceMemory& Memory);
    VkCommandBuffer BeginOneTimeCommands();
    void SubmitOneTimeCommands(VkCommandBuffer Commands);
    void DestroyTexture(FTexture& Texture);
    void ApplyStencilState();

    void EnsureEffectTargets(uint32_t Width, uint32_t Height);
    void DestroyEffectTargets();
    FRenderTarget CreateEffectTarget(uint32_t Width, uint32_t Height);
    void DestroyRenderTarget(FRenderTarget& Target);
    void RunBloomChain(bool bExtract);
    void RenderIntoTarget(const FRenderTarget& Target, const FRenderTarget& Source, bool bUp, bool bExtract);
    void DrawEffectPass(const FRenderTarget& Source, bool bUp, uint32_t Tint, VkPipeline Pipeline, bool bExtract);
    void DrawFullScreenQuad(EDrawMode Mode, uint32_t Diffuse);
    void DrawColorOffsetQuads();
    void CopyCaptureRegion();

    GLFWwindow* Window = nullptr;
    VkInstance Instance = VK_NULL_HANDLE;
    VkSurfaceKHR Surface = VK_NULL_HANDLE;
    VkPhysicalDevice PhysicalDevice = VK_NULL_HANDLE;
    VkDevice Device = VK_NULL_HANDLE;
    uint32_t QueueFamily = 0;
    VkQueue Queue = VK_NULL_HANDLE;
    VkCommandPool CommandPool = VK_NULL_HANDLE;
    VkSwapchainKHR Swapchain = VK_NULL_HANDLE;
    VkFormat SwapchainFormat = VK_FORMAT_UNDEFINED;
    uint32_t SwapchainWidth = 0;
    uint32_t SwapchainHeight = 0;
    std::vector<VkImage> SwapchainImages;
    std::vector<VkImageView> SwapchainViews;
    std::vector<VkSemaphore> RenderDoneSemaphores;
    bool bSwapchainValid = false;
    VkSampler SpriteSampler = VK_NULL_HANDLE;
    VkDescriptorSetLayout SpriteSetLayout = VK_NULL_HANDLE;
    VkDescriptorPool TexturePool = VK_NULL_HANDLE;
    VkPipelineLayout SpriteLayout = VK_NULL_HANDLE;
    std::array<VkPipeline, DrawModeCount> SpritePipelines{};

    VkFormat PipelineFormat = VK_FORMAT_UNDEFINED;
    std::vector<FTexture> Textures;
    std::array<FFrameSlot, 2> FrameSlots{};
    uint32_t FrameIndex = 0;
    uint32_t ImageIndex = 0;
    float LogicalWidth = 640;
    float DrawOffsetX = 0;
    float DrawOffsetY = 0;
    FColorOffset ColorOffset{};
    FColorOffset BaseColorOffset{};
    std::optional<FSpriteSheet> WhiteSheet;
    bool bEffectsSupported = false;
    VkSampler EffectSampler = VK_NULL_HANDLE;
    VkDescriptorSetLayout EffectSetLayout = VK_NULL_HANDLE;
    VkDescriptorPool EffectPool = VK_NULL_HANDLE;
    VkPipelineLayout EffectLayout = VK_NULL_HANDLE;
    VkPipeline BloomToTargetPipeline = VK_NULL_HANDLE;
    VkPipeline BloomReplacePipeline = VK_NULL_HANDLE;
    VkPipeline BloomAddPipeline = VK_NULL_HANDLE;
    VkPipeline AberrationPipeline = VK_NULL_HANDLE;
    VkFormat StencilFormat = VK_FORMAT_UNDEFINED;
    VkImage StencilImage = VK_NULL_HANDLE;
    VkDeviceMemory StencilMemory = VK_NULL_HANDLE;
    VkImageView StencilView = VK_NULL_HANDLE;
    EStencilMode StencilMode = EStencilMode::Off;
    std::vector<FRenderTarget> BloomChain;
    FRenderTarget FrameCopy;
    bool bCopySourceSupported = false;
    uint32_t CaptureRequestWidth = 0;
    uint32_t CaptureRequestHeight = 0;
    bool bCaptureRequested = false;
    VkBuffer CaptureBuffer = VK_NULL_HANDLE;
    VkDeviceMemory CaptureMemory = VK_NULL_HANDLE;
    uint32_t CaptureWidth = 0;
    uint32_t CaptureHeight = 0;

    // Beyond the renderer's own state: the open frame, the binds already
    // recorded into it, and the diagnostics above.
    bool bFrameOpen = false;
    VkPipeline BoundPipeline = VK_NULL_HANDLE;
    VkDescriptorSet BoundDescriptorSet = VK_NULL_HANDLE;
    uint32_t SwapchainCreations = 0;
    // The device's maxImageDimension2D: no sheet's page is longer.
    uint32_t MaxTextureSide = 4096;
    bool bCaptureAfterColorOffset = false;
    std::vector<std::string>* ValidationLog = nullptr;
    std::optional<std::pair<int, int>> FramebufferSizeOverride;
    VkDebugUtilsMessengerEXT DebugMessenger = VK_NULL_HANDLE;
};

// Records one synchronization2 barrier over the colour aspect of mip level 0,
// layer 0, without a queue family transfer.
void RecordImageBarrier(VkCommandBuffer Commands, VkImage Image, VkImageLayout OldLayout, VkImageLayout NewLayout,
                        VkPipelineStageFlags2 SourceStages, VkAccessFlags2 SourceAccess,
                        VkPipelineStageFlags2 DestinationStages, VkAccessFlags2 DestinationAccess);
