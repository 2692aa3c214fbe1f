#pragma once

// The 24 campaign levels in play order. A path is the level's archive path
// without extension: "\t" in it is a folder separator before a name that
// begins with t, never a tab.

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct FCampaignLevel
{
    std::string_view Id;
    std::string_view Path;
};

extern const std::array<FCampaignLevel, 24> CampaignLevels;

// A level named on the command line: a campaign number 1..24, a path (any
// text with a slash or backslash, taken as it is) or a level id such as 2.3.
std::optional<std::string> ParseLevelArgument(std::string_view Text);
