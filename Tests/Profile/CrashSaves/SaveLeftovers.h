#pragma once

// What a writer leaves below its folder beyond the layout the game's files
// keep: the settings or score file and its ".bak"; the folders on the way to
// the player folder; in it "default" and the seven newest numbered slots
// that hold a header; in those, the header, the level text and the
// thumbnail, each with its ".bak", and in "default" also the player's own
// files that every save carries (CarriedFiles.h). Everything else is
// counted, whatever its name, together with all that a counted folder holds.

#include "Profile/CrashSaves/SaveVersions.h"

#include <filesystem>
#include <vector>

namespace CrashSaves
{
std::vector<std::filesystem::path> LeftoversIn(ESaveWriter Writer, const std::filesystem::path& Folder);
} // namespace CrashSaves
