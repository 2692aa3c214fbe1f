#pragma once

// The four difficulty levels: each is a row of player maxima and ratios that
// scale the enemies' scanning, fire delay and shield regeneration and the
// player's shield regeneration. Applying a row again later scales from the
// values captured at the first application, so switching during play ends
// where starting on the new level would have.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

struct FLevel;
struct FObject;
struct FPlayerState;
struct FWorld;

struct FDifficultyRow
{
    // 0 or less keeps the class value.
    float PlayerShieldMax = 0.0f;
    // Exactly 1 keeps the class value.
    float PlayerEnergyMax = 0.0f;
    float EnemyScanDelayRatio = 1.0f;
    float EnemyScanRangeRatio = 1.0f;
    float EnemyShieldUpStepRatio = 1.0f;
    float PlayerShieldUpStepRatio = 1.0f;
    // Kept with the row; nothing applies them.
    float MineRandomCountRatio = 1.0f;
    float EnemyFireDelayRatio = 1.0f;
    float ShieldUpItemValueRatio = 1.0f;
    float EnergyUpItemValueRatio = 1.0f;
};

struct FDifficulty
{
    // Easy, Normal, Hard, Insane.
    std::array<FDifficultyRow, 4> Rows;
    uint64_t Level = 1;
};

// The built-in table, before any file is read.
FDifficulty DefaultDifficulty();

// The bytes of "common\difficulty.3dc" over the defaults; never fails, a
// malformed line is skipped.
FDifficulty ReadDifficulty(std::string_view Text);

// At level start and when a co-op craft joins with bFirst set; without it
// when the player picks another level during play.
void ApplyDifficulty(const FDifficultyRow& Row, const FWorld& World, std::span<FObject> Objects, FPlayerState& Player,
                     bool bFirst);

// Once per sub-step for every living player; pass the objects with the first
// player only, so enemies regain shield once per sub-step.
void RegenerateShields(std::span<FObject> Objects, const FLevel& Level, FPlayerState& Player);
