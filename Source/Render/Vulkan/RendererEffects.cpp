/*
 * Implements full-screen post effects that read back the frame being drawn: bloom, a dimmed
 * blurred background, and chromatic aberration. Each effect pauses swapchain rendering through
 * BeginScreenCopy and blits or copies the letterboxed area into offscreen targets. It then draws
 * passes between those targets and resumes rendering with the screen's contents loaded. A final
 * full-screen draw, blended by the chosen pipeline, applies the result. Targets (a four-level
 * bloom chain plus a full-size FrameCopy) are created lazily, rebuilt when the effect viewport
 * size changes, and share the effect descriptor pool.
 */
#include "Render/Vulkan/RendererImpl.h"

#include "Render/Letterbox.h"
#include "Render/Vulkan/VulkanCheck.h"
#include "Render/Vulkan/VulkanImages.h"

#include <algorithm>

namespace
{
// Each level halves the previous one. Example: a 1280x720 viewport gives 640x360, 320x180, 160x90
// and 80x45.
constexpr uint32_t BloomLevels = 4;

// Must match the 32-byte push range of EffectLayout byte for byte, which the static_assert
// enforces. The aberration pass reuses HalfTexel as its channel split.
struct FEffectPush
{
    float HalfTexel[2];
    float Up;
    float Extract;
    float Tint[4];
};
static_assert(sizeof(FEffectPush) == 32);
} // namespace

FRenderTarget FRendererImpl::CreateEffectTarget(uint32_t Width, uint32_t Height)
{
    FRenderTarget Target;
    // Clamped to 1 because a zero extent is invalid. Example: width 10 shifted by 4 is 0, which
    // becomes 1.
    Target.Width = std::max<uint32_t>(Width, 1);
    Target.Height = std::max<uint32_t>(Height, 1);
    // Uses the swapchain format so blits and copies from the screen need no format conversion.
    Target.Image = CreateDeviceImage(SwapchainFormat, Target.Width, Target.Height,
                                     VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                                         VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                                     Target.Memory);
    Target.View = CreateImageView(Device, Target.Image, SwapchainFormat, VK_IMAGE_ASPECT_COLOR_BIT);
    // Each target takes one set from EffectPool, which is only returned when the pool is reset.
    Target.DescriptorSet = AllocateDescriptorSet(Device, EffectPool, EffectSetLayout);
    WriteImageDescriptor(Device, Target.DescriptorSet, Target.View);
    return Target;
}

void FRendererImpl::DestroyRenderTarget(FRenderTarget& Target)
{
    // A null Image means nothing was created.
    if (!Target.Image)
    {
        return;
    }
    vkDestroyImageView(Device, Target.View, nullptr);
    vkDestroyImage(Device, Target.Image, nullptr);
    vkFreeMemory(Device, Target.Memory, nullptr);
    // Clearing the target makes a second destroy a no-op and makes EnsureEffectTargets see it as
    // absent.
    Target = {};
}

void FRendererImpl::DestroyEffectTargets()
{
    DestroyRenderTarget(FrameCopy);
    for (FRenderTarget& Level : BloomChain)
    {
        DestroyRenderTarget(Level);
    }
    BloomChain.clear();
    // The reset returns all sets at once and must follow the destruction of the targets that used
    // them.
    CheckVulkan(vkResetDescriptorPool(Device, EffectPool, 0), "vkResetDescriptorPool");
}

void FRendererImpl::EnsureEffectTargets(uint32_t Width, uint32_t Height)
{
    // Reuses the targets when the size is unchanged.
    if (FrameCopy.Image && FrameCopy.Width == Width && FrameCopy.Height == Height)
    {
        return;
    }
    // Waits for the device to go idle because the other frame slot may still be sampling the old
    // images.
    CheckVulkan(vkDeviceWaitIdle(Device), "vkDeviceWaitIdle");
    DestroyEffectTargets();
    for (uint32_t Level = 1; Level <= BloomLevels; ++Level)
    {
        // Creates four chain levels plus FrameCopy, five sets in total, which fills the five-set
        // EffectPool exactly.
        BloomChain.push_back(CreateEffectTarget(Width >> Level, Height >> Level));
    }
    FrameCopy = CreateEffectTarget(Width, Height);
}

// Samples Source at ±0.75 of a texel. The RRGGBB tint is unpacked to 0–1; for example, 0x383838
// gives 56/255 ≈ 0.22 per channel, with alpha fixed at 1. Three vertices are drawn with no vertex
// buffer bound.
void FRendererImpl::DrawEffectPass(const FRenderTarget& Source, bool bUp, uint32_t Tint, VkPipeline Pipeline,
                                   bool bExtract)
{
    const VkCommandBuffer Commands = CurrentCommandBuffer();
    FEffectPush Push{};
    Push.HalfTexel[0] = 0.75f / float(Source.Width);
    Push.HalfTexel[1] = 0.75f / float(Source.Height);
    Push.Up = bUp ? 1.0f : 0.0f;
    Push.Extract = bExtract ? 1.0f : 0.0f;
    Push.Tint[0] = float((Tint >> 16) & 0xFF) / 255.0f;
    Push.Tint[1] = float((Tint >> 8) & 0xFF) / 255.0f;
    Push.Tint[2] = float(Tint & 0xFF) / 255.0f;
    Push.Tint[3] = 1.0f;
    vkCmdBindPipeline(Commands, VK_PIPELINE_BIND_POINT_GRAPHICS, Pipeline);
    vkCmdBindDescriptorSets(Commands, VK_PIPELINE_BIND_POINT_GRAPHICS, EffectLayout, 0, 1, &Source.DescriptorSet, 0,
                            nullptr);
    vkCmdPushConstants(Commands, EffectLayout, VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(Push), &Push);
    vkCmdDraw(Commands, 3, 1, 0, 0);
    // The pipeline and set bindings changed outside the cached path, so the cache is cleared and
    // the next sprite draw rebinds.
    ForgetBoundState();
}

// One pass of the chain: Target is drawn whole from Source and left ready
// for sampling.
void FRendererImpl::RenderIntoTarget(const FRenderTarget& Target, const FRenderTarget& Source, bool bUp, bool bExtract)
{
    const VkCommandBuffer Commands = CurrentCommandBuffer();
    // Starting from UNDEFINED discards the old contents, which is fine because loadOp is DONT_CARE
    // and the whole area is redrawn. The source stage waits for earlier shader reads of this
    // image.
    RecordImageBarrier(Commands, Target.Image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                       VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, 0, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                       VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT);
    VkRenderingAttachmentInfo Colour{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    Colour.imageView = Target.View;
    Colour.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    Colour.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    Colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    VkRenderingInfo Info{VK_STRUCTURE_TYPE_RENDERING_INFO};
    Info.renderArea = {{0, 0}, {Target.Width, Target.Height}};
    Info.layerCount = 1;
    Info.colorAttachmentCount = 1;
    Info.pColorAttachments = &Colour;
    vkCmdBeginRendering(Commands, &Info);
    const VkViewport Viewport{0, 0, float(Target.Width), float(Target.Height), 0, 1};
    vkCmdSetViewport(Commands, 0, 1, &Viewport);
    vkCmdSetScissor(Commands, 0, 1, &Info.renderArea);
    // A white tint (1.0 per channel) leaves the pass colour unscaled.
    DrawEffectPass(Source, bUp, 0xFFFFFF, BloomToTargetPipeline, bExtract);
    vkCmdEndRendering(Commands);
    // Leaves Target ready to be sampled by the next pass or the final draw.
    RecordImageBarrier(Commands, Target.Image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                       VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                       VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT,
                       VK_ACCESS_2_SHADER_SAMPLED_READ_BIT);
}

// Level 0 receives a linear blit of the viewport at half size. Down passes then fill L1←L0, L2←L1
// and L3←L2, and up passes fill L2←L3, L1←L2 and L0←L1. BloomChain[0] ends up holding the blurred
// result.
void FRendererImpl::RunBloomChain(bool bExtract)
{
    const FPixelRect View = ComputeEffectViewport(SwapchainWidth, SwapchainHeight, LogicalWidth);
    EnsureEffectTargets(View.Width, View.Height);
    const VkCommandBuffer Commands = CurrentCommandBuffer();
    const VkImage Screen = BeginScreenCopy(VK_PIPELINE_STAGE_2_BLIT_BIT);
    const FRenderTarget& First = BloomChain[0];
    RecordImageBarrier(Commands, First.Image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                       VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, 0, VK_PIPELINE_STAGE_2_BLIT_BIT,
                       VK_ACCESS_2_TRANSFER_WRITE_BIT);
    VkImageBlit Blit{};
    Blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    Blit.srcOffsets[0] = {int32_t(View.X), int32_t(View.Y), 0};
    // Clamps the source region so it never extends past the swapchain image.
    Blit.srcOffsets[1] = {int32_t(std::min(View.X + View.Width, SwapchainWidth)),
                          int32_t(std::min(View.Y + View.Height, SwapchainHeight)), 1};
    Blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    Blit.dstOffsets[1] = {int32_t(First.Width), int32_t(First.Height), 1};
    vkCmdBlitImage(Commands, Screen, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, First.Image,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &Blit, VK_FILTER_LINEAR);
    RecordImageBarrier(Commands, First.Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                       VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_PIPELINE_STAGE_2_BLIT_BIT,
                       VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT,
                       VK_ACCESS_2_SHADER_SAMPLED_READ_BIT);
    // Only the first level is a copy; the passes below draw into the others
    // before the frame resumes.
    RecordImageBarrier(Commands, Screen, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                       VK_PIPELINE_STAGE_2_BLIT_BIT, 0, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                       VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT);
    // The bright-pass applies only to the samples of the first level.
    for (uint32_t Level = 1; Level < BloomLevels; ++Level)
    {
        // The bright-pass runs only when L1 is drawn from L0.
        RenderIntoTarget(BloomChain[Level], BloomChain[Level - 1], false, bExtract && Level == 1);
    }
    // Level is unsigned, but the loop starts at 3 and stops after 1, so it never wraps.
    for (uint32_t Level = BloomLevels - 1; Level >= 1; --Level)
    {
        RenderIntoTarget(BloomChain[Level - 1], BloomChain[Level], true, false);
    }
    // Resumes with LOAD so everything drawn before the effect is kept.
    BeginRendering(false);
}

// Requires an open frame and effect support. Stencil is turned off so the full-screen draws are
// not masked.
void FRendererImpl::ApplyBloom()
{
    if (!bFrameOpen || !bEffectsSupported)
    {
        return;
    }
    SetStencilMode(EStencilMode::Off);
    RunBloomChain(true);
    // Adds the blurred chain onto the frame, tinted to about 22% per channel.
    DrawEffectPass(BloomChain[0], true, 0x383838, BloomAddPipeline, false);
}

void FRendererImpl::DrawFullScreenQuad(EDrawMode Mode, uint32_t Diffuse)
{
    // The quad covers the logical screen whatever offset the level drawing
    // left behind.
    const float SavedX = DrawOffsetX, SavedY = DrawOffsetY;
    // Zero offset, so the quad covers the logical screen whatever offset level drawing left
    // behind.
    DrawOffsetX = DrawOffsetY = 0;
    DrawSprite(GetWhiteSheet(), 0, 0, 0, false, false, Mode, LogicalWidth, LogicalHeight, 0xFFFFFFFF, Diffuse, 0, 1);
    DrawOffsetX = SavedX;
    DrawOffsetY = SavedY;
}

void FRendererImpl::DrawDimmedBackground()
{
    if (!bFrameOpen)
    {
        return;
    }
    SetStencilMode(EStencilMode::Off);
    // Without effect support, the fallback is one full-screen quad drawn in InverseSource mode
    // with the colour 0x8F8F87.
    if (!bEffectsSupported)
    {
        DrawFullScreenQuad(EDrawMode::InverseSource, 0x8F8F87);
        return;
    }
    RunBloomChain(false);
    // Replaces the screen with the blurred copy, with no bright-pass, tinted to 0x70/255 ≈ 0.44
    // for red and green and 0x78/255 ≈ 0.47 for blue.
    DrawEffectPass(BloomChain[0], true, 0x707078, BloomReplacePipeline, false);
}

void FRendererImpl::ApplyChromaticAberration(float Strength)
{
    // Writing !(Strength > 0) also rejects NaN as well as zero and negative values.
    if (!bFrameOpen || !bEffectsSupported || !(Strength > 0))
    {
        return;
    }
    SetStencilMode(EStencilMode::Off);
    const FPixelRect View = ComputeEffectViewport(SwapchainWidth, SwapchainHeight, LogicalWidth);
    EnsureEffectTargets(View.Width, View.Height);
    const VkCommandBuffer Commands = CurrentCommandBuffer();
    // The aberration pass samples an unscaled copy, so this uses a plain image copy into the
    // full-size FrameCopy instead of a blit.
    const VkImage Screen = BeginScreenCopy(VK_PIPELINE_STAGE_2_COPY_BIT);
    RecordImageBarrier(Commands, FrameCopy.Image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                       VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, 0, VK_PIPELINE_STAGE_2_COPY_BIT,
                       VK_ACCESS_2_TRANSFER_WRITE_BIT);
    VkImageCopy Copy{};
    Copy.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    Copy.srcOffset = {int32_t(View.X), int32_t(View.Y), 0};
    Copy.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    Copy.extent = {std::min(SwapchainWidth - View.X, View.Width), std::min(SwapchainHeight - View.Y, View.Height), 1};
    vkCmdCopyImage(Commands, Screen, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, FrameCopy.Image,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &Copy);
    RecordImageBarrier(Commands, FrameCopy.Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                       VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_PIPELINE_STAGE_2_COPY_BIT,
                       VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT,
                       VK_ACCESS_2_SHADER_SAMPLED_READ_BIT);
    // Rendering into the swapchain resumes before the aberration draw, so the draw lands on the
    // screen.
    EndScreenCopy(VK_PIPELINE_STAGE_2_COPY_BIT);

    // Strength is clamped to 1 and scaled to at most 5 logical pixels. Example: Strength 0.4 gives
    // 2, and 2/320 = 0.00625.
    const float Split = std::min(Strength, 1.0f) * 5.0f;
    FEffectPush Push{};
    Push.HalfTexel[0] = Split / LogicalWidth;
    Push.HalfTexel[1] = Split / LogicalHeight;
    vkCmdBindPipeline(Commands, VK_PIPELINE_BIND_POINT_GRAPHICS, AberrationPipeline);
    vkCmdBindDescriptorSets(Commands, VK_PIPELINE_BIND_POINT_GRAPHICS, EffectLayout, 0, 1, &FrameCopy.DescriptorSet, 0,
                            nullptr);
    vkCmdPushConstants(Commands, EffectLayout, VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(Push), &Push);
    vkCmdDraw(Commands, 3, 1, 0, 0);
    ForgetBoundState();
}
