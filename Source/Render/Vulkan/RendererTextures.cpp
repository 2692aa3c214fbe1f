/*
 * Creates, refills and frees sampled RGBA textures kept in the Textures vector, where a slot index
 * is the texture's handle and a slot counts as live while its Image is non-null. CreateTexture
 * takes a slot from AcquireTextureSlot, makes a device image, fills it through UploadPixels and
 * only then makes the view and points the slot's descriptor set at it. UploadPixels copies through
 * a host-visible staging buffer with a one-time command buffer that is submitted and waited on, so
 * every upload finishes before it returns. The sheet builders all end in CreateTexture. The
 * release functions wait for the device before destroying anything.
 */
#include "Render/Vulkan/RendererImpl.h"

#include "Render/Sprites/SpriteAtlas.h"
#include "Render/Vulkan/VulkanCheck.h"
#include "Render/Vulkan/VulkanImages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr VkFormat TextureFormat = VK_FORMAT_R8G8B8A8_UNORM;
}

// Released slots stay in the vector with a null Image, so this can be smaller than
// Textures.size().
uint32_t FRendererImpl::LiveTextureCount() const
{
    return static_cast<uint32_t>(
        std::count_if(Textures.begin(), Textures.end(), [](const FTexture& Texture) { return Texture.Image; }));
}

// A released slot keeps its descriptor set, since the texture pool cannot
// free sets one by one; the next texture in that slot rewrites it.
uint32_t FRendererImpl::AcquireTextureSlot()
{
    // The limit counts live textures, not slots, so refilling freed slots never moves toward it;
    // reaching it ends the process with status 1.
    if (LiveTextureCount() >= TextureLimit)
    {
        std::fprintf(stderr, "Texture limit (%u) reached\n", TextureLimit);
        std::fflush(stderr);
        std::exit(1);
    }
    // The lowest free slot is reused first, together with the descriptor set it already holds.
    for (uint32_t Index = 0; Index < Textures.size(); ++Index)
    {
        if (!Textures[Index].Image)
        {
            return Index;
        }
    }
    // A slot is appended only when there is no hole, and its descriptor set is allocated this one
    // time.
    Textures.emplace_back().DescriptorSet = AllocateDescriptorSet(Device, TexturePool, SpriteSetLayout);
    return static_cast<uint32_t>(Textures.size() - 1);
}

void FRendererImpl::CreateStagingBuffer(std::span<const uint32_t> Pixels, VkBuffer& Buffer, VkDeviceMemory& Memory)
{
    VkBufferCreateInfo Info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    // Vulkan rejects a zero-sized buffer, so an empty span still gets 4 bytes (one pixel); the
    // copy below then copies nothing.
    Info.size = std::max<VkDeviceSize>(4, Pixels.size_bytes());
    Info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    Info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    CheckVulkan(vkCreateBuffer(Device, &Info, nullptr, &Buffer), "vkCreateBuffer");
    VkMemoryRequirements Requirements;
    vkGetBufferMemoryRequirements(Device, Buffer, &Requirements);
    // Host-coherent memory makes the memcpy visible to the device without an explicit flush.
    Memory = AllocateBound(Requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    CheckVulkan(vkBindBufferMemory(Device, Buffer, Memory, 0), "vkBindBufferMemory");
    void* Mapped = nullptr;
    CheckVulkan(vkMapMemory(Device, Memory, 0, VK_WHOLE_SIZE, 0, &Mapped), "vkMapMemory");
    std::memcpy(Mapped, Pixels.data(), Pixels.size_bytes());
    vkUnmapMemory(Device, Memory);
}

// Allocates one primary buffer from CommandPool and begins recording; it must be finished by
// SubmitOneTimeCommands, which frees it.
VkCommandBuffer FRendererImpl::BeginOneTimeCommands()
{
    VkCommandBufferAllocateInfo Allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    Allocate.commandPool = CommandPool;
    Allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    Allocate.commandBufferCount = 1;
    VkCommandBuffer Commands = VK_NULL_HANDLE;
    CheckVulkan(vkAllocateCommandBuffers(Device, &Allocate, &Commands), "vkAllocateCommandBuffers");
    VkCommandBufferBeginInfo Begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    Begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    CheckVulkan(vkBeginCommandBuffer(Commands, &Begin), "vkBeginCommandBuffer");
    return Commands;
}

void FRendererImpl::SubmitOneTimeCommands(VkCommandBuffer Commands)
{
    CheckVulkan(vkEndCommandBuffer(Commands), "vkEndCommandBuffer");
    VkSubmitInfo Submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    Submit.commandBufferCount = 1;
    Submit.pCommandBuffers = &Commands;
    CheckVulkan(vkQueueSubmit(Queue, 1, &Submit, VK_NULL_HANDLE), "vkQueueSubmit");
    // Waiting for the queue makes the upload synchronous, which is why the buffer can be freed
    // here and the caller can destroy its staging buffer straight after.
    CheckVulkan(vkQueueWaitIdle(Queue), "vkQueueWaitIdle");
    vkFreeCommandBuffers(Device, CommandPool, 1, &Commands);
}

void FRendererImpl::UploadPixels(VkImage Image, uint32_t Width, uint32_t Height, std::span<const uint32_t> Pixels,
                                 VkImageLayout CurrentLayout)
{
    // A short pixel list leaves the rest of the picture transparent.
    std::vector<uint32_t> Padded;
    // Computed in size_t so a large Width times Height does not wrap in 32 bits. For Width 4 and
    // Height 2 with 5 pixels given, Count is 8 and Padded holds the 5 pixels followed by 3 zeros.
    const size_t Count = size_t(Width) * Height;
    if (Pixels.size() < Count)
    {
        Padded.assign(Count, 0);
        std::copy(Pixels.begin(), Pixels.end(), Padded.begin());
        Pixels = Padded;
    }
    VkBuffer Staging = VK_NULL_HANDLE;
    VkDeviceMemory StagingMemory = VK_NULL_HANDLE;
    // first(Count) drops any pixels beyond Width times Height.
    CreateStagingBuffer(Pixels.first(Count), Staging, StagingMemory);
    const VkCommandBuffer Commands = BeginOneTimeCommands();
    // A previously sampled image must wait for fragment-shader reads before it is overwritten.
    // From UNDEFINED there is nothing to wait for, so the source stage is NONE and the old
    // contents are discarded.
    const bool bWasSampled = CurrentLayout == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    RecordImageBarrier(Commands, Image, CurrentLayout, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                       bWasSampled ? VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT : VK_PIPELINE_STAGE_2_NONE,
                       bWasSampled ? VK_ACCESS_2_SHADER_SAMPLED_READ_BIT : 0, VK_PIPELINE_STAGE_2_COPY_BIT,
                       VK_ACCESS_2_TRANSFER_WRITE_BIT);
    VkBufferImageCopy Region{};
    Region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    Region.imageExtent = {Width, Height, 1};
    vkCmdCopyBufferToImage(Commands, Staging, Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &Region);
    // Makes the copy's writes visible to fragment-shader sampling and leaves the image in the
    // shader-read-only layout that WriteImageDescriptor records.
    RecordImageBarrier(Commands, Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                       VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
                       VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT);
    SubmitOneTimeCommands(Commands);
    // Safe to free here only because SubmitOneTimeCommands waited for the copy to finish.
    vkDestroyBuffer(Device, Staging, nullptr);
    vkFreeMemory(Device, StagingMemory, nullptr);
}

uint32_t FRendererImpl::CreateTexture(uint32_t Width, uint32_t Height, std::span<const uint32_t> Pixels)
{
    // Zero sizes are raised to 1 so image creation never sees an empty extent; for a 0 by 3
    // request this makes a 1 by 3 image, and UploadPixels pads it with transparent pixels.
    Width = std::max<uint32_t>(Width, 1);
    Height = std::max<uint32_t>(Height, 1);
    const uint32_t Index = AcquireTextureSlot();
    FTexture& Texture = Textures[Index];
    Texture.Image = CreateDeviceImage(TextureFormat, Width, Height,
                                      VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, Texture.Memory);
    Texture.Width = Width;
    Texture.Height = Height;
    // UNDEFINED because the image is new. The view and descriptor are made after the upload, once
    // the image is in its final layout.
    UploadPixels(Texture.Image, Width, Height, Pixels, VK_IMAGE_LAYOUT_UNDEFINED);

    Texture.View = CreateImageView(Device, Texture.Image, TextureFormat, VK_IMAGE_ASPECT_COLOR_BIT);
    // Overwrites the slot's existing set, which may still point at the view of the texture that
    // last used this slot.
    WriteImageDescriptor(Device, Texture.DescriptorSet, Texture.View);
    return Index;
}

// Each atlas page becomes its own texture, and the callback returns the page's slot index.
FSpriteSheet FRendererImpl::SheetFromAtlas(FAtlas&& Atlas)
{
    return MakeSheet(std::move(Atlas),
                     [this](const FAtlasPage& Page) { return CreateTexture(Page.Width, Page.Height, Page.Pixels); });
}

FSpriteSheet FRendererImpl::CreateBlankSheet(uint32_t Width, uint32_t Height)
{
    FSpriteSheet Sheet;
    // A zero-filled texture whose single frame covers the whole image.
    Sheet.Texture = CreateTexture(Width, Height, std::vector<uint32_t>(size_t(Width) * Height, 0));
    Sheet.Frames.push_back({0, 0, 1, 1, Width, Height, 0, 0});
    return Sheet;
}

void FRendererImpl::UpdateSheetPixels(const FSpriteSheet& Sheet, std::span<const uint32_t> Pixels)
{
    // A stale or out-of-range slot is ignored, and so is a pixel count that differs from Width
    // times Height.
    if (Sheet.Texture >= Textures.size() || !Textures[Sheet.Texture].Image)
    {
        return;
    }
    const FTexture& Texture = Textures[Sheet.Texture];
    if (size_t(Texture.Width) * Texture.Height != Pixels.size())
    {
        return;
    }
    // Waits for all device work so no submitted frame still samples the image while it is
    // overwritten.
    CheckVulkan(vkDeviceWaitIdle(Device), "vkDeviceWaitIdle");
    UploadPixels(Texture.Image, Texture.Width, Texture.Height, Pixels, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
}

FSpriteSheet FRendererImpl::CreateRadialSheet(const std::function<float(float)>& Value)
{
    FSpriteSheet Sheet;
    // Always a fixed 256 by 256 texture with one frame covering it.
    Sheet.Texture = CreateTexture(256, 256, MakeRadialPixels(Value));
    Sheet.Frames.push_back({0, 0, 1, 1, 256, 256, 0, 0});
    return Sheet;
}

FSpriteSheet FRendererImpl::CreateFrameSheet(uint32_t FrameWidth, uint32_t FrameHeight,
                                             std::span<const std::vector<uint32_t>> Frames)
{
    return SheetFromAtlas(PackFrameAtlas(FrameWidth, FrameHeight, Frames));
}

const FSpriteSheet& FRendererImpl::GetWhiteSheet()
{
    // Built on first use and cached until ReleaseTextures or ReleaseTexture of its slot resets it.
    if (!WhiteSheet)
    {
        FBitmap White;
        White.Width = 1;
        White.Height = 1;
        White.KeyColour = 0;
        White.Pixels = {0x7FFF};
        // One pixel fits every device's textures.
        WhiteSheet = SheetFromAtlas(PackSpriteAtlas(std::span(&White, 1), MaxTextureSide).value());
    }
    return *WhiteSheet;
}

// Vulkan accepts null handles in these destroy calls. Nulling Image afterwards is what marks the
// slot free; the DescriptorSet is kept for the next texture.
void FRendererImpl::DestroyTexture(FTexture& Texture)
{
    vkDestroyImageView(Device, Texture.View, nullptr);
    vkDestroyImage(Device, Texture.Image, nullptr);
    vkFreeMemory(Device, Texture.Memory, nullptr);
    Texture.View = VK_NULL_HANDLE;
    Texture.Image = VK_NULL_HANDLE;
    Texture.Memory = VK_NULL_HANDLE;
    Texture.Width = Texture.Height = 0;
}

void FRendererImpl::ReleaseTextures()
{
    // Freeing every set at once with the pool reset is the only way sets leave TexturePool. The
    // cached white sheet is dropped because its slot no longer exists.
    CheckVulkan(vkDeviceWaitIdle(Device), "vkDeviceWaitIdle");
    for (FTexture& Texture : Textures)
    {
        DestroyTexture(Texture);
    }
    Textures.clear();
    WhiteSheet.reset();
    CheckVulkan(vkResetDescriptorPool(Device, TexturePool, 0), "vkResetDescriptorPool");
    ForgetBoundState();
}

void FRendererImpl::ReleaseTexture(uint32_t Texture)
{
    if (Texture >= Textures.size() || !Textures[Texture].Image)
    {
        return;
    }
    // Drops the cache so GetWhiteSheet rebuilds it instead of returning a destroyed slot.
    if (WhiteSheet && WhiteSheet->Texture == Texture)
    {
        WhiteSheet.reset();
    }
    // Waits for the device so no frame in flight still uses the image.
    CheckVulkan(vkDeviceWaitIdle(Device), "vkDeviceWaitIdle");
    DestroyTexture(Textures[Texture]);
}
