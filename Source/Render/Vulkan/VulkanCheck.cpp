/*
 * Fatal-error exits for the renderer: both print to the error stream, flush it and end the process
 * with status 1.
 */
#include "Render/Vulkan/VulkanCheck.h"

#include <cstdio>
#include <cstdlib>

void FailVulkanCall(const char* Call, int Result)
{
    std::fprintf(stderr, "%s failed: %d\n", Call, Result);
    std::fflush(stderr);
    std::exit(1);
}

void FailRenderer(const char* Text)
{
    std::fputs(Text, stderr);
    std::fflush(stderr);
    std::exit(1);
}
