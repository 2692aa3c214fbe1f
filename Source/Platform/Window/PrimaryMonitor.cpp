#include "Platform/Window/PrimaryMonitor.h"

#include <GLFW/glfw3.h>

std::optional<int32_t> PrimaryMonitorRefreshRate()
{
    // Before glfwInit there are no monitors; asking would only raise an error.
    if (glfwGetPlatform() == 0)
    {
        return std::nullopt;
    }
    GLFWmonitor* Monitor = glfwGetPrimaryMonitor();
    if (!Monitor)
    {
        return std::nullopt;
    }
    const GLFWvidmode* Mode = glfwGetVideoMode(Monitor);
    if (!Mode)
    {
        return std::nullopt;
    }
    return Mode->refreshRate;
}
