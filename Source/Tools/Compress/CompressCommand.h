#pragma once

// The --compress tool: an extracted tree packed back into archives.

#include <filesystem>
#include <optional>

// Prints one line per archive, one per rebuilt or failed entry and a
// summary; returns 1 when anything failed, else 0.
int CompressCommand(const std::filesystem::path& Tree, const std::optional<std::filesystem::path>& Output);
