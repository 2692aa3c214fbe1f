#pragma once

// Listing, loading and saving the sessions of a player folder. The seven
// newest numbered slots that load stay: saving a new one removes the older
// ones once the new one is complete.

#include "Profile/Sessions/Store/Session.h"
#include "Resources/Files/WriteFaults.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

// The numbered slot folders, largest number first; empty when the folder
// cannot be listed.
std::vector<FSessionSlot> ListSessionFolders(const std::filesystem::path& PlayerFolder);

// The readable sessions of the numbered slots, newest first.
std::vector<FSession> LoadSessions(const std::filesystem::path& PlayerFolder);

// Writes the level text, the header and, for a numbered slot with a capture
// of exactly 224 x 168 pixels, the thumbnail, as one unit: a kill at any
// moment leaves the slot whole as it was or whole as saved. Nothing is made
// for a level path other than zone\level of plain names. True when every
// file was written; on failure the slot is as it was. Saves in one player
// folder from several games run one after another.
bool SaveSession(const std::filesystem::path& PlayerFolder, bool bDefault, const FSession& Session,
                 std::string_view LevelText, std::span<const uint16_t> Capture, const FWriteFaults& Faults = {});
