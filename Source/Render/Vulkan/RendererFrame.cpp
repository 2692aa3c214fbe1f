/*
 * Runs each frame on the GPU. BeginFrame recreates a stale or resized swapchain, waits on the
 * slot's fence, acquires an image, begins the command buffer and opens dynamic rendering. EndFrame
 * draws overlays and captures, readies the image for presentation, submits, presents, and
 * alternates between two frame slots. BeginRendering, BeginScreenCopy and EndScreenCopy let
 * effects pause rendering to copy the screen and then resume it. bFrameOpen pairs the calls, and
 * ForgetBoundState clears the cached bindings whenever rendering restarts or other code binds.
 */
#include "Render/Vulkan/RendererImpl.h"

#include "Render/Letterbox.h"
#include "Render/Vulkan/VulkanCheck.h"

#include <cmath>

namespace
{
// Transitions from UNDEFINED each frame, which discards the old stencil; the clear in
// BeginRendering(true) makes that harmless. S8_UINT has no depth aspect, so only the stencil
// aspect is named for it, while combined formats need both aspects.
void RecordStencilBarrier(VkCommandBuffer Commands, VkImage Image, VkFormat Format)
{
    constexpr VkPipelineStageFlags2 Tests =
        VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT;
    constexpr VkAccessFlags2 ReadWrite =
        VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    VkImageMemoryBarrier2 Barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    Barrier.srcStageMask = Tests;
    Barrier.srcAccessMask = ReadWrite;
    Barrier.dstStageMask = Tests;
    Barrier.dstAccessMask = ReadWrite;
    Barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    Barrier.newLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    Barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    Barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    Barrier.image = Image;
    const VkImageAspectFlags Aspect = Format == VK_FORMAT_S8_UINT
                                          ? VK_IMAGE_ASPECT_STENCIL_BIT
                                          : VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    Barrier.subresourceRange = {Aspect, 0, 1, 0, 1};
    VkDependencyInfo Dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    Dependency.imageMemoryBarrierCount = 1;
    Dependency.pImageMemoryBarriers = &Barrier;
    vkCmdPipelineBarrier2(Commands, &Dependency);
}
} // namespace

// Covers only the colour aspect of mip 0 and layer 0, matching the single-mip images used here.
// Queue family ownership is not transferred.
void RecordImageBarrier(VkCommandBuffer Commands, VkImage Image, VkImageLayout OldLayout, VkImageLayout NewLayout,
                        VkPipelineStageFlags2 SourceStages, VkAccessFlags2 SourceAccess,
                        VkPipelineStageFlags2 DestinationStages, VkAccessFlags2 DestinationAccess)
{
    VkImageMemoryBarrier2 Barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    Barrier.srcStageMask = SourceStages;
    Barrier.srcAccessMask = SourceAccess;
    Barrier.dstStageMask = DestinationStages;
    Barrier.dstAccessMask = DestinationAccess;
    Barrier.oldLayout = OldLayout;
    Barrier.newLayout = NewLayout;
    Barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    Barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    Barrier.image = Image;
    Barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkDependencyInfo Dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    Dependency.imageMemoryBarrierCount = 1;
    Dependency.pImageMemoryBarriers = &Barrier;
    vkCmdPipelineBarrier2(Commands, &Dependency);
}

// Clears the binding cache so the next draw rebinds its pipeline and set. This is needed after any
// bind made outside the cached path and at the start of each new command buffer.
void FRendererImpl::ForgetBoundState()
{
    BoundPipeline = VK_NULL_HANDLE;
    BoundDescriptorSet = VK_NULL_HANDLE;
}

// Returns false without opening a frame when there is no device, a frame is already open,
// swapchain creation fails, or the image is out of date. The caller must then skip drawing, and
// EndFrame would return VK_NOT_READY.
bool FRendererImpl::BeginFrame(float InLogicalWidth)
{
    if (!Device || bFrameOpen)
    {
        return false;
    }
    LogicalWidth = InLogicalWidth;
    DrawOffsetX = DrawOffsetY = 0;
    int Width = 0, Height = 0;
    ReadFramebufferSize(Width, Height);
    // A size mismatch, such as a window resized from 1280 to 1024 pixels wide, marks the swapchain
    // stale.
    if (uint32_t(Width) != SwapchainWidth || uint32_t(Height) != SwapchainHeight)
    {
        bSwapchainValid = false;
    }
    if (!bSwapchainValid)
    {
        // Waits for the device to go idle because old swapchain images may still be in use.
        CheckVulkan(vkDeviceWaitIdle(Device), "vkDeviceWaitIdle");
        bSwapchainValid = CreateSwapchain();
        if (!bSwapchainValid)
        {
            return false;
        }
    }

    FFrameSlot& Slot = FrameSlots[FrameIndex];
    // Waits for this slot's previous submission. With two slots, the CPU stays at most one frame
    // ahead.
    CheckVulkan(vkWaitForFences(Device, 1, &Slot.InFlight, VK_TRUE, UINT64_MAX), "vkWaitForFences");
    const VkResult Acquired =
        vkAcquireNextImageKHR(Device, Swapchain, UINT64_MAX, Slot.ImageAvailable, VK_NULL_HANDLE, &ImageIndex);
    // Returns before the fence is reset, so it stays signaled and the next BeginFrame does not
    // deadlock. A SUBOPTIMAL result is accepted and rendered.
    if (Acquired == VK_ERROR_OUT_OF_DATE_KHR)
    {
        bSwapchainValid = false;
        return false;
    }
    if (Acquired != VK_SUCCESS && Acquired != VK_SUBOPTIMAL_KHR)
    {
        FailVulkanCall("vkAcquireNextImageKHR", Acquired);
    }

    // The fence and command buffer are reset only after acquisition succeeded.
    CheckVulkan(vkResetFences(Device, 1, &Slot.InFlight), "vkResetFences");
    CheckVulkan(vkResetCommandBuffer(Slot.CommandBuffer, 0), "vkResetCommandBuffer");
    VkCommandBufferBeginInfo Begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    Begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    CheckVulkan(vkBeginCommandBuffer(Slot.CommandBuffer, &Begin), "vkBeginCommandBuffer");
    // UNDEFINED drops the image's old contents, which the clear makes irrelevant. The
    // colour-output source stage chains with the submit's wait on ImageAvailable at that same
    // stage.
    RecordImageBarrier(Slot.CommandBuffer, SwapchainImages[ImageIndex], VK_IMAGE_LAYOUT_UNDEFINED,
                       VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, 0,
                       VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT);
    if (StencilImage)
    {
        RecordStencilBarrier(Slot.CommandBuffer, StencilImage, StencilFormat);
    }
    StencilMode = EStencilMode::Off;
    ForgetBoundState();
    bFrameOpen = true;
    BeginRendering(true);
    return true;
}

void FRendererImpl::BeginRendering(bool bClear)
{
    // bClear=true (frame start) clears colour to transparent black and stencil to 0. bClear=false
    // loads both so effect passes keep what was drawn.
    const VkCommandBuffer Commands = CurrentCommandBuffer();
    VkRenderingAttachmentInfo Colour{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    Colour.imageView = SwapchainViews[ImageIndex];
    Colour.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    Colour.loadOp = bClear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    Colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    Colour.clearValue.color = {{0, 0, 0, 0}};
    VkRenderingAttachmentInfo Stencil{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    Stencil.imageView = StencilView;
    Stencil.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    Stencil.loadOp = Colour.loadOp;
    Stencil.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    Stencil.clearValue.depthStencil = {1.0f, 0};
    VkRenderingInfo Info{VK_STRUCTURE_TYPE_RENDERING_INFO};
    Info.renderArea = {{0, 0}, {SwapchainWidth, SwapchainHeight}};
    Info.layerCount = 1;
    Info.colorAttachmentCount = 1;
    Info.pColorAttachments = &Colour;
    // A stencil attachment is added only when a stencil image exists.
    Info.pStencilAttachment = StencilImage ? &Stencil : nullptr;
    vkCmdBeginRendering(Commands, &Info);
    if (HasStencil())
    {
        ApplyStencilState();
    }

    // Viewport and scissor restrict drawing to the letterbox. Effect passes set their own
    // viewport, and calling this method restores the letterbox.
    const FLetterbox Box = ComputeLetterbox(float(SwapchainWidth), float(SwapchainHeight), LogicalWidth);
    const VkViewport Viewport{Box.X, Box.Y, Box.Width, Box.Height, 0.0f, 1.0f};
    vkCmdSetViewport(Commands, 0, 1, &Viewport);
    const VkRect2D Scissor{{int32_t(Box.X), int32_t(Box.Y)}, {uint32_t(Box.Width), uint32_t(Box.Height)}};
    vkCmdSetScissor(Commands, 0, 1, &Scissor);
}

// Copies and blits cannot be recorded inside dynamic rendering, so rendering ends first. Stage
// names the transfer stage that must wait for colour writes. The caller must then resume
// rendering, either through EndScreenCopy or its own barrier followed by BeginRendering.
VkImage FRendererImpl::BeginScreenCopy(VkPipelineStageFlags2 Stage)
{
    const VkImage Screen = SwapchainImages[ImageIndex];
    vkCmdEndRendering(CurrentCommandBuffer());
    RecordImageBarrier(CurrentCommandBuffer(), Screen, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                       VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                       VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT, Stage, VK_ACCESS_2_TRANSFER_READ_BIT);
    return Screen;
}

void FRendererImpl::EndScreenCopy(VkPipelineStageFlags2 Stage)
{
    // Makes the image a colour attachment again, with read access because the resumed pass loads
    // the existing contents.
    RecordImageBarrier(CurrentCommandBuffer(), SwapchainImages[ImageIndex], VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                       VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, Stage, 0,
                       VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                       VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT);
    BeginRendering(false);
}

VkResult FRendererImpl::EndFrame()
{
    if (!bFrameOpen)
    {
        return VK_NOT_READY;
    }
    // bCaptureAfterColorOffset decides whether the captured region includes the colour-offset
    // quads.
    if (!bCaptureAfterColorOffset)
    {
        CopyCaptureRegion();
    }
    SetStencilMode(EStencilMode::Off);
    DrawColorOffsetQuads();
    if (bCaptureAfterColorOffset)
    {
        CopyCaptureRegion();
    }

    FFrameSlot& Slot = FrameSlots[FrameIndex];
    vkCmdEndRendering(Slot.CommandBuffer);
    // No destination stage is needed because presentation waits on the render-done semaphore.
    RecordImageBarrier(Slot.CommandBuffer, SwapchainImages[ImageIndex], VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                       VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                       VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_2_NONE, 0);
    CheckVulkan(vkEndCommandBuffer(Slot.CommandBuffer), "vkEndCommandBuffer");
    bFrameOpen = false;

    VkSemaphoreSubmitInfo Wait{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
    Wait.semaphore = Slot.ImageAvailable;
    Wait.stageMask = VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSemaphoreSubmitInfo Signal{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
    // The signal semaphore is chosen per swapchain image rather than per slot, so a semaphore is
    // not signaled again while a present of that image may still wait on it.
    Signal.semaphore = RenderDoneSemaphores[ImageIndex];
    Signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    VkCommandBufferSubmitInfo CommandInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
    CommandInfo.commandBuffer = Slot.CommandBuffer;
    VkSubmitInfo2 Submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    Submit.waitSemaphoreInfoCount = 1;
    Submit.pWaitSemaphoreInfos = &Wait;
    Submit.commandBufferInfoCount = 1;
    Submit.pCommandBufferInfos = &CommandInfo;
    Submit.signalSemaphoreInfoCount = 1;
    Submit.pSignalSemaphoreInfos = &Signal;
    CheckVulkan(vkQueueSubmit2(Queue, 1, &Submit, Slot.InFlight), "vkQueueSubmit2");

    VkPresentInfoKHR Present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    Present.waitSemaphoreCount = 1;
    Present.pWaitSemaphores = &RenderDoneSemaphores[ImageIndex];
    Present.swapchainCount = 1;
    Present.pSwapchains = &Swapchain;
    Present.pImageIndices = &ImageIndex;
    const VkResult Presented = vkQueuePresentKHR(Queue, &Present);
    // The slot flips even when presentation reports out-of-date, because this slot's fence was
    // already submitted.
    FrameIndex = 1 - FrameIndex;
    // SUBOPTIMAL and OUT_OF_DATE mark the swapchain for recreation on the next BeginFrame instead
    // of failing.
    if (Presented == VK_SUBOPTIMAL_KHR || Presented == VK_ERROR_OUT_OF_DATE_KHR)
    {
        bSwapchainValid = false;
        return Presented;
    }
    if (Presented != VK_SUCCESS)
    {
        FailVulkanCall("vkQueuePresentKHR", Presented);
    }
    return Presented;
}
