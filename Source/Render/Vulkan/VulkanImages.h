#pragma once

#include <vulkan/vulkan.h>

// A 2D view of one level and one layer.
VkImageView CreateImageView(VkDevice Device, VkImage Image, VkFormat Format, VkImageAspectFlags Aspect);

// Points binding 0 of a set (with an immutable sampler) at a view in
// shader-read-only layout.
void WriteImageDescriptor(VkDevice Device, VkDescriptorSet Set, VkImageView View);

VkDescriptorSet AllocateDescriptorSet(VkDevice Device, VkDescriptorPool Pool, VkDescriptorSetLayout Layout);
