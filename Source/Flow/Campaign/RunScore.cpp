/*
 * Turns a finished level into a score record. The tower and level numbers come from the level id;
 * kills, money, hits, misses and play time come from the first player.
 */
#include "Flow/Campaign/RunScore.h"

#include "Core/Truncation.h"
#include "Flow/Level/LevelState.h"

#include <cstdio>
#include <string>

std::optional<FScoreRecord> MakeRunScore(const FLevelState& State, std::string_view PlayerName)
{
    unsigned Tower = 0;
    unsigned Level = 0;
    // For example, the id 2.3 gives tower 2 and level 3. Leading spaces and any text after the
    // second number are ignored.
    if (std::sscanf(State.Level.Id.c_str(), " %u.%u", &Tower, &Level) != 2)
    {
        return std::nullopt;
    }
    // Players must not be empty here.
    const FPlayerState& Player = State.Players.front().State;
    const uint32_t PlayTimeMs = State.World ? static_cast<uint32_t>(State.World->Time) : 0;
    return MakeScoreRecord(Tower, Level, Player.Killed, TruncateToInt32(Player.MoneyEarned), Player.Hits, Player.Misses,
                           PlayTimeMs, PlayerName);
}
