/*
 * Resolves the Linux /proc/self/exe link; any error or an empty result gives nothing.
 */
#include "Platform/ExecutablePath.h"

#include <system_error>

std::optional<std::filesystem::path> ExecutablePath()
{
    std::error_code Error;
    auto Path = std::filesystem::read_symlink("/proc/self/exe", Error);
    if (Error || Path.empty())
    {
        return std::nullopt;
    }
    return Path;
}
