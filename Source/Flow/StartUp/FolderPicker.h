#pragma once

// The folder picker shown when no game folder is known. On Linux it is
// zenity's folder dialog, when zenity and a display are there.

#include "Platform/Process/RunForOutput.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::string_view FolderPickerTitle = "Select the Talox folder (the one holding qz-data.rsc)";

// The arguments of the dialog program, program name first.
std::vector<std::string> FolderPickerCommand();

// The picked folder; nothing on a cancel, without a display or without
// zenity.
std::optional<std::filesystem::path> PickGameFolder();
