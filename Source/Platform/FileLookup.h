#pragma once

// The game's files come from systems whose file names ignore case, so a name
// such as "intro.avi" may be stored as "INTRO.AVI".

#include <filesystem>
#include <optional>
#include <string_view>

// The entry of Folder whose name equals Name when ASCII letters are compared
// without case (other bytes compare exactly), whatever it is: a folder or a
// link that leads nowhere is found too, and opening it is what fails. An
// exact match wins; among several others the name that sorts first. Nothing
// when there is none (in a folder that cannot be listed, only the exact name
// is found).
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& Folder, std::string_view Name);
