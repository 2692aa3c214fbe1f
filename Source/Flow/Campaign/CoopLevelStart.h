#pragma once

// The co-op side of starting a level: the host sends the level with the
// saved state it starts from, and a client keeps that state in its own
// co-op session folder so that both start from the same save.

#include "Profile/Sessions/Store/Session.h"

#include <filesystem>
#include <optional>
#include <string>

class FCoopLink;

void StartCoopLevelAsHost(FCoopLink& Link, const std::string& LevelPath, const FSession* SessionToPlay);

// The host's saved state for this level, saved into the default slot of
// CoopFolder and read back; nothing when the host sent none, it names
// another level or it cannot be kept.
std::optional<FSession> TakeHostSession(const FCoopLink& Link, const std::string& LevelPath,
                                        const std::filesystem::path& CoopFolder);
