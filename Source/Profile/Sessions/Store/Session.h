#pragma once

// The header of one saved session (a save game): where it lies, which level
// it restarts and the player's values at the time it was saved.

#include <cstdint>
#include <filesystem>
#include <string>

struct FSession
{
    // Empty in a record made from header text until a loader sets it.
    std::filesystem::path Folder;
    // Zone folder, "\" and level name: cave\t1c1.
    std::string LevelPath;
    std::string Title;
    uint32_t PlayTimeMs = 0;
    float Energy = 0.0f;
    float Shield = 0.0f;
    // 1-based weapon slot.
    uint64_t Weapon = 1;
    // 0..3.
    uint64_t Difficulty = 1;
    int32_t Hits = 0;
    int32_t Misses = 0;
    int32_t Killed = 0;
    // All money collected, in whole units.
    int32_t Money = 0;
    // Money in hand.
    int32_t Cash = 0;
};

// One numbered session folder of a player.
struct FSessionSlot
{
    int64_t Number = 0;
    std::filesystem::path Folder;
};
