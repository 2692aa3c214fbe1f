#pragma once

// What the probe shows of a writer's folder when a save fails or a kill
// leaves too much: the folder that holds the save, and names in it.

#include "Profile/CrashSaves/SaveVersions.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace CrashSaves
{
// Names shown of the folder that holds the save when a save failed.
inline constexpr size_t ShownNames = 24;
// Faults of one kind shown with their detail; the rest are only counted.
inline constexpr size_t ShownFaultsOfAKind = 3;

// The folder that holds the writer's save below Folder, where its lock and
// its temporary names are: the player's or the co-op folder, or Folder
// itself for the settings and the scores.
std::filesystem::path FolderOfTheSave(ESaveWriter Writer, const std::filesystem::path& Folder);

// "a b c and 4 more": the names of the folder's entries, sorted, the first
// Shown of them; "nothing" for an empty folder.
std::string NamesIn(const std::filesystem::path& Folder, size_t Shown);

// The paths relative to Folder, in the order given, as "a, b, c".
std::string RelativeNames(std::span<const std::filesystem::path> Paths, const std::filesystem::path& Folder);
} // namespace CrashSaves
