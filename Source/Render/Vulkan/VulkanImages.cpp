/*
 * Small Vulkan helpers the renderer shares: a 2D image view, one descriptor write and one
 * descriptor set allocation. A failing creation or allocation ends the process through
 * CheckVulkan.
 */
#include "Render/Vulkan/VulkanImages.h"

#include "Render/Vulkan/VulkanCheck.h"

VkImageView CreateImageView(VkDevice Device, VkImage Image, VkFormat Format, VkImageAspectFlags Aspect)
{
    VkImageViewCreateInfo Info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    Info.image = Image;
    Info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    Info.format = Format;
    // Aspect, base mip 0, one level, base layer 0, one layer.
    Info.subresourceRange = {Aspect, 0, 1, 0, 1};
    VkImageView View = VK_NULL_HANDLE;
    CheckVulkan(vkCreateImageView(Device, &Info, nullptr, &View), "vkCreateImageView");
    return View;
}

void WriteImageDescriptor(VkDevice Device, VkDescriptorSet Set, VkImageView View)
{
    // The sampler field is left null because the set layout supplies it; the layout must match how
    // the image is left after upload.
    VkDescriptorImageInfo ImageInfo{VK_NULL_HANDLE, View, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet Write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    Write.dstSet = Set;
    Write.dstBinding = 0;
    Write.descriptorCount = 1;
    Write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    Write.pImageInfo = &ImageInfo;
    vkUpdateDescriptorSets(Device, 1, &Write, 0, nullptr);
}

VkDescriptorSet AllocateDescriptorSet(VkDevice Device, VkDescriptorPool Pool, VkDescriptorSetLayout Layout)
{
    VkDescriptorSetAllocateInfo Allocate{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    Allocate.descriptorPool = Pool;
    Allocate.descriptorSetCount = 1;
    Allocate.pSetLayouts = &Layout;
    VkDescriptorSet Set = VK_NULL_HANDLE;
    // A pool with no room left makes this call fail, which ends the process.
    CheckVulkan(vkAllocateDescriptorSets(Device, &Allocate, &Set), "vkAllocateDescriptorSets");
    return Set;
}
