#pragma once

// The game's files come from systems whose file names ignore case, so a name
// such as "intro.avi" may be stored as "INTRO.AVI".

#include <filesystem>
#include <optional>
#include <string_view>

// The regular file in Folder whose name equals Name when ASCII letters are
// compared without case (other bytes compare exactly). An exact match wins;
// among several others the name that sorts first. Nothing when none exists.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& Folder, std::string_view Name);
