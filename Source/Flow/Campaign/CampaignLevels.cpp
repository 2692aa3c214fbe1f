/*
 * Maps a command-line level argument to a campaign archive path. An all-digit text is a 1-based
 * index into CampaignLevels, text containing a slash is passed through unchanged, and anything
 * else must equal a level id.
 */
#include "Flow/Campaign/CampaignLevels.h"

#include <algorithm>
#include <charconv>

const std::array<FCampaignLevel, 24> CampaignLevels = {{
    {"1.1", "underground\\t1u1"}, {"1.2", "cave\\t1c1"},        {"1.3", "cave\\t1c2"},
    {"1.4", "hitek\\t1h1"},       {"1.5", "hitek\\t1h2"},       {"2.1", "underground\\t2u1"},
    {"2.2", "underground\\t2u2"}, {"2.3", "cave\\t2c1"},        {"2.4", "cave\\t2c2"},
    {"2.5", "cave\\t2c3"},        {"2.6", "hitek\\t2h1"},       {"2.7", "hitek\\t2h2"},
    {"2.8", "cpu\\t2p1"},         {"3.1", "underground\\t3u1"}, {"3.2", "underground\\t3u2"},
    {"3.3", "underground\\t3u3"}, {"3.4", "cave\\t3c1"},        {"3.5", "cave\\t3c2"},
    {"3.6", "cave\\t3c3"},        {"3.7", "hitek\\t3h1"},       {"3.8", "hitek\\t3h2"},
    {"3.9", "hitek\\t3h3"},       {"3.10", "cpu\\t3p1"},        {"3.11", "cpu\\t3p2"},
}};

std::optional<std::string> ParseLevelArgument(std::string_view Text)
{
    // Only text made entirely of digits counts as a number, so "2.3" falls through to the id
    // lookup and "12" does not.
    const bool bNumber =
        !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
    if (bNumber)
    {
        uint64_t Number = 0;
        const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
        // from_chars reports an error for a number too large for 64 bits. The range check rejects
        // 0 and 25. For example, "3" gives index 2, which is "cave\\t1c2".
        if (Error != std::errc() || End != Text.data() + Text.size() || Number < 1 || Number > CampaignLevels.size())
        {
            return std::nullopt;
        }
        return std::string(CampaignLevels[Number - 1].Path);
    }
    // The slash test comes before the id search, so "a/2.3" is taken as a path.
    if (Text.find_first_of("\\/") != std::string_view::npos)
    {
        return std::string(Text);
    }
    for (const FCampaignLevel& Level : CampaignLevels)
    {
        if (Level.Id == Text)
        {
            return std::string(Level.Path);
        }
    }
    return std::nullopt;
}
