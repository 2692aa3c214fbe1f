#pragma once

// What the environment says about the user: where per-user settings live and
// the name to offer as the player's.

#include <filesystem>
#include <optional>
#include <string>

// APPDATA when set, else $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config; nothing when none of them is known.
std::optional<std::filesystem::path> UserConfigFolder();

// USERNAME when set and not empty, else USER; empty when neither is.
std::string SystemUserName();
