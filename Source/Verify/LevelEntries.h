#pragma once

// Levels of the archive as the verification modes find them: every entry
// whose name ends in ".3do" exactly (byte for byte), in listing order.

#include <string>
#include <string_view>

inline bool IsLevelEntry(std::string_view Name)
{
    return Name.size() >= 4 && Name.substr(Name.size() - 4) == ".3do";
}

// The level path: the entry name without ".3do".
inline std::string LevelPathOf(std::string_view Name)
{
    return std::string(Name.substr(0, Name.size() - 4));
}
