#pragma once

#include <vulkan/vulkan.h>

// The renderer has no recovery path: a failed Vulkan or surface call prints
// "<call> failed: <code>" and ends the process with status 1.
[[noreturn]] void FailVulkanCall(const char* Call, int Result);

// Prints the text to the error stream and ends the process with status 1.
[[noreturn]] void FailRenderer(const char* Text);

inline void CheckVulkan(VkResult Result, const char* Call)
{
    if (Result != VK_SUCCESS)
    {
        FailVulkanCall(Call, static_cast<int>(Result));
    }
}
