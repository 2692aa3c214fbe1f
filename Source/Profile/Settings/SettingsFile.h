#pragma once

// Reading the settings at start-up and writing them back when the player
// leaves the option pages.

#include "Profile/Settings/Settings.h"
#include "Resources/Files/WriteFaults.h"

#include <filesystem>
#include <string>
#include <string_view>

class FResourceArchive;

// The defaults, the archive's difficulty file and settings text, then the
// player's own "qzconf.txt" from the game folder when there is one of at
// most 64 KiB. Never fails: what is missing or malformed keeps its default.
FSettings LoadSettings(const FResourceArchive& Archive, const std::filesystem::path& GameFolder);

// Applies the lines of a settings text to Settings. Without bPlayerFile the
// text is the archive's, which cannot switch to absolute steering.
void ApplySettingsText(FSettings& Settings, std::string_view Text, bool bPlayerFile);

// The whole settings text as WriteSettings stores it.
std::string FormatSettingsText(const FSettings& Settings);

// Writes to SettingsPath, keeping the previous file as its backup; on
// failure prints "Cannot write <path>", leaves the old file in place and
// gives false.
bool WriteSettings(const FSettings& Settings, const FWriteFaults& Faults = {});
