#pragma once

#include <cstdint>
#include <optional>
#include <span>

// What device choice needs to know of one physical device.
struct FDeviceCandidate
{
    uint32_t ApiVersion = 0;
    bool bDiscrete = false;
    // First queue family with graphics that can present; none = unusable.
    std::optional<uint32_t> QueueFamily;
};

// Index of the chosen candidate: Vulkan 1.3 or later with a usable queue
// family; a discrete GPU beats anything else, and among equals the first
// enumerated wins. None when no candidate is usable.
std::optional<size_t> ChooseDevice(std::span<const FDeviceCandidate> Candidates);
