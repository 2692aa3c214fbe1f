#pragma once

// Files of the player's own in a slot, which no save writes and every save
// of the slot must carry over as they are: a notes file and a folder holding
// a route, as a player or a tool keeps beside a session.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace CrashSaves
{
// The notes file and the folder, relative to the slot.
inline constexpr std::string_view CarriedNotes = "notes.txt";
inline constexpr std::string_view CarriedFolder = "notes";
inline constexpr std::string_view CarriedRoute = "route.txt";

// Writes them into the slot folder; false when the folder refuses them.
bool PlaceCarriedFiles(const std::filesystem::path& Slot);

// One line for each carried file that is missing or holds anything but what
// was placed; empty when all are there.
std::vector<std::string> MissingCarriedFiles(const std::filesystem::path& Slot);

// Whether an entry of a slot is one of them: the notes file, or the folder
// that holds nothing but the route.
bool IsCarriedEntry(const std::filesystem::path& Entry);
} // namespace CrashSaves
