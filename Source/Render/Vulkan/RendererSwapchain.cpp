/*
 * Creates and recreates the swapchain for the window's surface, together with one view and one
 * render-done semaphore per image and a stencil image of the same size. CreateSwapchain takes the
 * format, extent and image count from the surface, builds the new swapchain from the old one, then
 * rebuilds everything sized by it, and it rebuilds the pipelines when the colour format changes.
 * It also decides whether screen copies and screen effects can work on this surface.
 * DestroySwapchainViews releases the per-image objects and the stencil image but leaves the
 * swapchain itself in place.
 */
#include "Render/Vulkan/RendererImpl.h"

#include "Render/Vulkan/VulkanCheck.h"
#include "Render/Vulkan/VulkanImages.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <vector>

namespace
{
VkSurfaceFormatKHR ChooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& Formats)
{
    for (const VkSurfaceFormatKHR& Format : Formats)
    {
        // Prefers 8-bit BGRA in the sRGB non-linear colour space; otherwise the surface's first
        // format is taken, which requires a non-empty list.
        if (Format.format == VK_FORMAT_B8G8R8A8_UNORM && Format.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
        {
            return Format;
        }
    }
    return Formats.front();
}

VkExtent2D ChooseExtent(const VkSurfaceCapabilitiesKHR& Capabilities, int Width, int Height)
{
    // A currentExtent of 0xFFFFFFFF means the surface lets the swapchain choose its size, so the
    // framebuffer size is clamped to the allowed range; for example, a width of 5000 with a
    // maximum of 4096 gives 4096.
    if (Capabilities.currentExtent.width != 0xFFFFFFFF)
    {
        return Capabilities.currentExtent;
    }
    return {std::clamp<uint32_t>(Width, Capabilities.minImageExtent.width, Capabilities.maxImageExtent.width),
            std::clamp<uint32_t>(Height, Capabilities.minImageExtent.height, Capabilities.maxImageExtent.height)};
}

bool SupportsEffects(VkPhysicalDevice PhysicalDevice, VkFormat Format)
{
    VkFormatProperties Properties;
    vkGetPhysicalDeviceFormatProperties(PhysicalDevice, Format, &Properties);
    // Every one of these features must be present with optimal tiling; a format that lacks any of
    // them turns the effects off.
    const VkFormatFeatureFlags Needed = VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT |
                                        VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT |
                                        VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    return (Properties.optimalTilingFeatures & Needed) == Needed;
}
} // namespace

bool FRendererImpl::CreateSwapchain()
{
    int Width = 0, Height = 0;
    ReadFramebufferSize(Width, Height);
    // A zero-sized framebuffer leaves the old swapchain untouched and reports failure.
    if (Width <= 0 || Height <= 0)
    {
        return false;
    }

    VkSurfaceCapabilitiesKHR Capabilities;
    CheckVulkan(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(PhysicalDevice, Surface, &Capabilities),
                "vkGetPhysicalDeviceSurfaceCapabilitiesKHR");
    uint32_t FormatCount = 0;
    CheckVulkan(vkGetPhysicalDeviceSurfaceFormatsKHR(PhysicalDevice, Surface, &FormatCount, nullptr),
                "vkGetPhysicalDeviceSurfaceFormatsKHR");
    std::vector<VkSurfaceFormatKHR> Formats(FormatCount);
    CheckVulkan(vkGetPhysicalDeviceSurfaceFormatsKHR(PhysicalDevice, Surface, &FormatCount, Formats.data()),
                "vkGetPhysicalDeviceSurfaceFormatsKHR");
    // ChooseSurfaceFormat reads the first entry, so an empty list must not reach it.
    if (Formats.empty())
    {
        FailVulkanCall("vkGetPhysicalDeviceSurfaceFormatsKHR", VK_ERROR_FORMAT_NOT_SUPPORTED);
    }
    const VkSurfaceFormatKHR Format = ChooseSurfaceFormat(Formats);
    // Copies out of the swapchain image, which screen capture and the effects rely on, are
    // possible only when the surface allows transfer-source use.
    bCopySourceSupported = (Capabilities.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;
    const VkExtent2D Extent = ChooseExtent(Capabilities, Width, Height);
    // Asks for one image beyond the minimum, where a maxImageCount of 0 means no upper limit. For
    // example, a minimum of 2 and a maximum of 3 gives 3, while a minimum of 3 and a maximum of 3
    // stays 3.
    uint32_t ImageCount = Capabilities.minImageCount + 1;
    if (Capabilities.maxImageCount != 0)
    {
        ImageCount = std::min(ImageCount, Capabilities.maxImageCount);
    }

    VkSwapchainCreateInfoKHR Info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    Info.surface = Surface;
    Info.minImageCount = ImageCount;
    Info.imageFormat = Format.format;
    Info.imageColorSpace = Format.colorSpace;
    Info.imageExtent = Extent;
    Info.imageArrayLayers = 1;
    Info.imageUsage =
        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | (bCopySourceSupported ? VK_IMAGE_USAGE_TRANSFER_SRC_BIT : 0);
    Info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    Info.preTransform = Capabilities.currentTransform;
    Info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    Info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    Info.clipped = VK_TRUE;
    // Passing the old swapchain lets the new one take over its surface; the old one is destroyed
    // only after the new one has been created.
    Info.oldSwapchain = Swapchain;
    VkSwapchainKHR NewSwapchain = VK_NULL_HANDLE;
    CheckVulkan(vkCreateSwapchainKHR(Device, &Info, nullptr, &NewSwapchain), "vkCreateSwapchainKHR");
    DestroySwapchainViews();
    vkDestroySwapchainKHR(Device, Swapchain, nullptr);
    Swapchain = NewSwapchain;
    ++SwapchainCreations;

    SwapchainFormat = Format.format;
    SwapchainWidth = Extent.width;
    SwapchainHeight = Extent.height;
    bEffectsSupported = bCopySourceSupported && SupportsEffects(PhysicalDevice, SwapchainFormat);

    uint32_t Count = 0;
    CheckVulkan(vkGetSwapchainImagesKHR(Device, Swapchain, &Count, nullptr), "vkGetSwapchainImagesKHR");
    SwapchainImages.resize(Count);
    CheckVulkan(vkGetSwapchainImagesKHR(Device, Swapchain, &Count, SwapchainImages.data()), "vkGetSwapchainImagesKHR");
    for (VkImage Image : SwapchainImages)
    {
        // The semaphores grow in step with the views, so both vectors are indexed by swapchain
        // image.
        SwapchainViews.push_back(CreateImageView(Device, Image, SwapchainFormat, VK_IMAGE_ASPECT_COLOR_BIT));
        VkSemaphoreCreateInfo Semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
        CheckVulkan(vkCreateSemaphore(Device, &Semaphore, nullptr, &RenderDoneSemaphores.emplace_back()),
                    "vkCreateSemaphore");
    }
    // The stencil image takes the new extent, so it is recreated on every swapchain creation.
    CreateStencilImage();
    // Pipelines fix the colour format at creation, so they are rebuilt when the format changes,
    // and also on the first creation while PipelineFormat is still undefined.
    if (SwapchainFormat != PipelineFormat)
    {
        CreatePipelines();
    }
    return true;
}

void FRendererImpl::DestroySwapchainViews()
{
    for (VkImageView View : SwapchainViews)
    {
        vkDestroyImageView(Device, View, nullptr);
    }
    for (VkSemaphore Semaphore : RenderDoneSemaphores)
    {
        vkDestroySemaphore(Device, Semaphore, nullptr);
    }
    SwapchainViews.clear();
    RenderDoneSemaphores.clear();
    SwapchainImages.clear();
    // The stencil image follows the swapchain's size, so it is released together with the
    // per-image objects.
    if (StencilImage)
    {
        vkDestroyImageView(Device, StencilView, nullptr);
        vkDestroyImage(Device, StencilImage, nullptr);
        vkFreeMemory(Device, StencilMemory, nullptr);
        StencilView = VK_NULL_HANDLE;
        StencilImage = VK_NULL_HANDLE;
        StencilMemory = VK_NULL_HANDLE;
    }
}

void FRendererImpl::CreateStencilImage()
{
    if (StencilFormat == VK_FORMAT_UNDEFINED)
    {
        return;
    }
    StencilImage = CreateDeviceImage(StencilFormat, SwapchainWidth, SwapchainHeight,
                                     VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, StencilMemory);
    // A stencil-only format needs only the stencil aspect, while a combined depth-stencil format
    // needs both aspects in its view.
    const VkImageAspectFlags Aspect = StencilFormat == VK_FORMAT_S8_UINT
                                          ? VK_IMAGE_ASPECT_STENCIL_BIT
                                          : VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    StencilView = CreateImageView(Device, StencilImage, StencilFormat, Aspect);
}
