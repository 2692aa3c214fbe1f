#pragma once

// Player names are the folders of the game folder's "session" folder: one
// folder per player, holding that player's saved sessions.

#include "Profile/Settings/Settings.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The game folder's "session" folder; empty while no game folder is known.
std::filesystem::path PlayerNamesFolder();

// The folders of SessionsFolder whose names can be player names, in listing
// order. A missing or unreadable folder gives none.
std::vector<std::string> ListPlayerNames(const std::filesystem::path& SessionsFolder);

// The name becomes current, with its folder in the game folder's session
// folder. Nothing is created.
void MakePlayerCurrent(FSettings& Settings, const std::string& Name);

// Creates the player's folder (errors ignored); only for a valid name.
void CreatePlayerFolder(const std::filesystem::path& SessionsFolder, std::string_view Name);

// Removes the player's folder with all its sessions: only a folder that is a
// direct child of SessionsFolder named by one plain path component; a link
// there is removed, never followed. False when nothing was removed.
bool DeletePlayerName(const std::filesystem::path& SessionsFolder, std::string_view Name);
