#pragma once

#include <filesystem>
#include <optional>

// The running program's own file, to find an archive beside it.
std::optional<std::filesystem::path> ExecutablePath();
