/*
 * Picks a Vulkan device. Only candidates with API version 1.3 or later and a usable queue family
 * qualify, and a discrete one outranks any other. Because the score must rise strictly, the first
 * listed stays among equals. When no candidate qualifies, the result is nothing.
 */
#include "Render/DeviceChoice.h"

#include <vulkan/vulkan.h>

std::optional<size_t> ChooseDevice(std::span<const FDeviceCandidate> Candidates)
{
    std::optional<size_t> Chosen;
    int ChosenScore = -1;
    for (size_t Index = 0; Index < Candidates.size(); ++Index)
    {
        const FDeviceCandidate& Candidate = Candidates[Index];
        if (Candidate.ApiVersion < VK_API_VERSION_1_3 || !Candidate.QueueFamily)
        {
            continue;
        }
        const int Score = Candidate.bDiscrete ? 1 : 0;
        if (Score > ChosenScore)
        {
            Chosen = Index;
            ChosenScore = Score;
        }
    }
    return Chosen;
}
