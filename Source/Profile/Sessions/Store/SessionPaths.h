#pragma once

// Where sessions live: game folder \ "session" \ player name holds the slot
// "default" and the numbered slots "s000", "s001", ...; the per-user data
// folder holds the co-op client's copy of the host's session.

#include "Profile/Sessions/Store/Session.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// Files larger than this are not read as session files.
inline constexpr uintmax_t SessionFileLimit = 16u * 1024u * 1024u;

// Game folder \ "session" \ name.
std::filesystem::path PlayerSessionFolder(std::string_view PlayerName);
// Folder \ "default".
std::filesystem::path DefaultSessionFolder(const std::filesystem::path& Folder);
// "s" and the number with at least three digits.
std::string SessionSlotName(int64_t Number);
// The session's folder \ level path with "\" turned into "-", "." extension.
std::filesystem::path SessionFilePath(const FSession& Session, std::string_view Extension);
// The per-user folder "OpenTalox".
std::filesystem::path GetDataFolder();

// The whole file, or nothing when it is missing, unreadable or larger than
// 16 MiB.
std::optional<std::vector<uint8_t>> ReadSessionFile(const std::filesystem::path& Path);

// One zone name, one "\" and one level name, each made only of ASCII
// letters, digits, "-" and "_".
bool IsPlainLevelPath(std::string_view LevelPath);

// A slot number as a folder name gives it: "s" or "S", then a number of 0
// or more (anything after its digits is ignored); nothing for any other
// name. Read in 64 bits, so the slot after s2147483647 still lists.
std::optional<int64_t> SlotNumberOfName(std::string_view Name);

// Removes a player's folder with all its sessions. Only a plain name is
// accepted, and only a folder directly inside SessionsFolder is removed; a
// link found there is removed itself, never followed. False when nothing
// was removed.
bool DeletePlayerFolder(const std::filesystem::path& SessionsFolder, std::string_view PlayerName);
