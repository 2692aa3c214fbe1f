/*
 * Finds the per-user settings folder and the login name from environment variables, tried in a
 * fixed order. Unset and empty values count alike.
 */
#include "Platform/UserEnvironment.h"

#include <cstdlib>

namespace
{
std::string Variable(const char* Name)
{
    const char* Value = std::getenv(Name);
    // An unset variable gives an empty string, so callers cannot tell it from one that is set but
    // empty.
    return Value ? std::string(Value) : std::string();
}
} // namespace

std::optional<std::filesystem::path> UserConfigFolder()
{
    if (const std::string AppData = Variable("APPDATA"); !AppData.empty())
    {
        return std::filesystem::path(AppData);
    }
    // Relative values are invalid by the XDG rules and are ignored.
    if (const std::filesystem::path Xdg = Variable("XDG_CONFIG_HOME"); Xdg.is_absolute())
    {
        return Xdg;
    }
    if (const std::string Home = Variable("HOME"); !Home.empty())
    {
        return std::filesystem::path(Home) / ".config";
    }
    return std::nullopt;
}

std::string SystemUserName()
{
    if (std::string Name = Variable("USERNAME"); !Name.empty())
    {
        return Name;
    }
    return Variable("USER");
}
