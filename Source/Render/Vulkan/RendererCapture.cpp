/*
 * Applies the renderer's colour-offset tint and runs one-shot screen captures. An offset is split
 * into a brightening quad drawn in Screen mode and a darkening quad drawn in InverseSource mode.
 * RestoreColorOffset returns to the base set by SetBaseColorOffset. A capture is first requested,
 * then copied into a host-visible buffer by CopyCaptureRegion during the frame's command
 * recording. TakeScreenCapture finally reads it, shrinks it to RGB555, frees the buffer and clears
 * the request.
 */
#include "Render/Vulkan/RendererImpl.h"

#include "Render/CaptureFilter.h"
#include "Render/Letterbox.h"
#include "Render/Vulkan/VulkanCheck.h"

#include <algorithm>

namespace
{
uint32_t PackChannels(const FColorOffset& Offset, int32_t (*Pick)(int32_t))
{
    // Each channel goes through Pick and is packed as 0xRRGGBB, red in bits 16-23.
    return (uint32_t(Pick(Offset[0])) << 16) | (uint32_t(Pick(Offset[1])) << 8) | uint32_t(Pick(Offset[2]));
}

int32_t Brightening(int32_t Channel)
{
    // Only positive channels brighten; negatives give 0 here.
    return std::max(0, Channel);
}

// 1 - c, so that an offset of -1 already darkens by 2/255 and -254 is black.
int32_t Darkening(int32_t Channel)
{
    // Non-negative channels give 0, and the result is capped at 255.
    return Channel < 0 ? std::min(255, 1 - Channel) : 0;
}
} // namespace

void FRendererImpl::SetColorOffset(const FColorOffset& Offset)
{
    ColorOffset = ClampColorOffset(Offset);
}

void FRendererImpl::SetBaseColorOffset(const FColorOffset& Offset)
{
    BaseColorOffset = ClampColorOffset(Offset);
    // Setting the base also resets the current offset, so a temporary SetColorOffset lasts until
    // RestoreColorOffset or the next base.
    ColorOffset = BaseColorOffset;
}

void FRendererImpl::RestoreColorOffset()
{
    ColorOffset = BaseColorOffset;
}

void FRendererImpl::DrawColorOffsetQuads()
{
    // Each quad is skipped when all of its channels are zero; a mixed offset such as (+10, 0, -5)
    // draws both, Up 0x0A0000 and Down 0x000006.
    const uint32_t Up = PackChannels(ColorOffset, Brightening);
    if (Up != 0)
    {
        DrawFullScreenQuad(EDrawMode::Screen, Up);
    }
    const uint32_t Down = PackChannels(ColorOffset, Darkening);
    if (Down != 0)
    {
        DrawFullScreenQuad(EDrawMode::InverseSource, Down);
    }
}

void FRendererImpl::RequestScreenCapture(uint32_t Width, uint32_t Height)
{
    // Only records the request; the copy itself is made when CopyCaptureRegion runs during a
    // frame.
    bCaptureRequested = true;
    CaptureRequestWidth = Width;
    CaptureRequestHeight = Height;
}

void FRendererImpl::CopyCaptureRegion()
{
    // Nothing is copied without a request or copy support, or while an earlier capture buffer is
    // still waiting to be taken.
    if (!bCaptureRequested || !bCopySourceSupported || CaptureBuffer)
    {
        return;
    }
    const VkCommandBuffer Commands = CurrentCommandBuffer();
    const VkImage Screen = BeginScreenCopy(VK_PIPELINE_STAGE_2_COPY_BIT);
    // The region never reaches past the window, even for a logical screen
    // narrower than 640 units.
    FPixelRect Region = ComputeCaptureRegion(SwapchainWidth, SwapchainHeight, LogicalWidth);
    // Keeps X + Width inside the swapchain; a window 800 wide with X 700 and Width 200 keeps 100
    // columns.
    Region.Width = std::min(Region.Width, SwapchainWidth - std::min(Region.X, SwapchainWidth - 1));
    Region.Height = std::min(Region.Height, SwapchainHeight - std::min(Region.Y, SwapchainHeight - 1));
    CaptureWidth = Region.Width;
    CaptureHeight = Region.Height;

    VkBufferCreateInfo Info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    // Four bytes per pixel, the size TakeScreenCapture maps and reads back.
    Info.size = VkDeviceSize(CaptureWidth) * CaptureHeight * 4;
    Info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    Info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    CheckVulkan(vkCreateBuffer(Device, &Info, nullptr, &CaptureBuffer), "vkCreateBuffer");
    VkMemoryRequirements Requirements;
    vkGetBufferMemoryRequirements(Device, CaptureBuffer, &Requirements);
    // Host-visible, coherent memory lets TakeScreenCapture map and read it without an explicit
    // invalidate.
    CaptureMemory =
        AllocateBound(Requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    CheckVulkan(vkBindBufferMemory(Device, CaptureBuffer, CaptureMemory, 0), "vkBindBufferMemory");

    VkBufferImageCopy Copy{};
    Copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    Copy.imageOffset = {int32_t(Region.X), int32_t(Region.Y), 0};
    Copy.imageExtent = {CaptureWidth, CaptureHeight, 1};
    vkCmdCopyImageToBuffer(Commands, Screen, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, CaptureBuffer, 1, &Copy);

    // Makes the copy's writes visible to host reads once the queue work has completed.
    VkBufferMemoryBarrier2 ToHost{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2};
    ToHost.srcStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
    ToHost.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
    ToHost.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
    ToHost.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
    ToHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    ToHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    ToHost.buffer = CaptureBuffer;
    ToHost.size = VK_WHOLE_SIZE;
    VkDependencyInfo Dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    Dependency.bufferMemoryBarrierCount = 1;
    Dependency.pBufferMemoryBarriers = &ToHost;
    vkCmdPipelineBarrier2(Commands, &Dependency);

    // Closes the copy opened by BeginScreenCopy, with the same copy stage.
    EndScreenCopy(VK_PIPELINE_STAGE_2_COPY_BIT);
}

std::optional<std::vector<uint16_t>> FRendererImpl::TakeScreenCapture()
{
    // Returns nothing until a copy has been recorded; the request stays set, so a later frame can
    // still make the copy.
    if (!CaptureBuffer || !bCaptureRequested)
    {
        return std::nullopt;
    }
    // Waits for the whole queue so the recorded copy has finished before the buffer is read.
    CheckVulkan(vkQueueWaitIdle(Queue), "vkQueueWaitIdle");
    void* Mapped = nullptr;
    CheckVulkan(vkMapMemory(Device, CaptureMemory, 0, VK_WHOLE_SIZE, 0, &Mapped), "vkMapMemory");
    // BGRA swapchain formats pass 2 to ShrinkToRgb555 and every other format passes 0, matching
    // the byte order of the copied pixels.
    const bool bBlueFirst = SwapchainFormat == VK_FORMAT_B8G8R8A8_UNORM || SwapchainFormat == VK_FORMAT_B8G8R8A8_SRGB;
    const std::span Bytes(static_cast<const uint8_t*>(Mapped), size_t(CaptureWidth) * CaptureHeight * 4);
    std::vector<uint16_t> Picture = ShrinkToRgb555(Bytes, CaptureWidth, CaptureHeight, CaptureRequestWidth,
                                                   CaptureRequestHeight, bBlueFirst ? 2 : 0);
    vkUnmapMemory(Device, CaptureMemory);
    // Freeing the buffer and memory and clearing the request means each request yields exactly one
    // picture.
    vkDestroyBuffer(Device, CaptureBuffer, nullptr);
    vkFreeMemory(Device, CaptureMemory, nullptr);
    CaptureBuffer = VK_NULL_HANDLE;
    CaptureMemory = VK_NULL_HANDLE;
    bCaptureRequested = false;
    return Picture;
}
