#pragma once

// The header text "last.txt" of a session: fifteen lines, each ended by a
// line feed.

#include "Profile/Sessions/Store/Session.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// FolderText is line 2: "session\<player>\<slot>", or empty in a co-op copy.
std::string FormatSessionHeader(const FSession& Session, std::string_view FolderText);

// Nothing for a text that is not a whole valid header; Folder stays empty.
std::optional<FSession> ParseSessionHeader(std::string_view Text);

// The header of the slot folder's "last.txt", with Folder set to it (to the
// old slot where a stalled save keeps it stepped aside: SlotToRead).
std::optional<FSession> LoadSessionHeader(const std::filesystem::path& Folder);
