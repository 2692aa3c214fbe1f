/*
 * Reads the difficulty table and regenerates shields. ReadDifficulty starts from the built-in four
 * rows and feeds each line to ReadDifficultyLine. A "difficulty-level" key selects the row that
 * later keys write into and also sets the current level. The other keys are looked up in a
 * member-pointer table. RegenerateShields raises the shields of living objects of the listed
 * kinds, and of the player, by their step, capped at their maximum.
 */
#include "Game/Build/Difficulty.h"

#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

#include <algorithm>
#include <array>
#include <optional>

namespace
{
// The arguments follow FDifficultyRow's field order, because the row is built by aggregate
// initialisation.
constexpr FDifficultyRow MakeRow(float ShieldMax, float EnergyMax, float ScanDelay, float ScanRange,
                                 float EnemyShieldUp, float PlayerShieldUp, float MineCount, float FireDelay,
                                 float ShieldItem, float EnergyItem)
{
    return {ShieldMax,      EnergyMax, ScanDelay, ScanRange,  EnemyShieldUp,
            PlayerShieldUp, MineCount, FireDelay, ShieldItem, EnergyItem};
}

// The field of the row a key of the file sets, or null for other keys.
float* FindRowField(FDifficultyRow& Row, std::string_view Key)
{
    struct FKeyField
    {
        std::string_view Key;
        float FDifficultyRow::*Field;
    };
    // Keys are matched exactly, so callers pass them already lowercased.
    static constexpr std::array<FKeyField, 10> Fields = {{
        {"player-shield-max", &FDifficultyRow::PlayerShieldMax},
        {"player-nrj-max", &FDifficultyRow::PlayerEnergyMax},
        {"nmy-scan-delay-ratio", &FDifficultyRow::EnemyScanDelayRatio},
        {"nmy-scan-range-ratio", &FDifficultyRow::EnemyScanRangeRatio},
        {"nmy-shield-up-step-ratio", &FDifficultyRow::EnemyShieldUpStepRatio},
        {"player-shield-up-step-ratio", &FDifficultyRow::PlayerShieldUpStepRatio},
        {"mine-random-count-ratio", &FDifficultyRow::MineRandomCountRatio},
        {"nmy-fire-delay-ratio", &FDifficultyRow::EnemyFireDelayRatio},
        {"shield-up-item-value-ratio", &FDifficultyRow::ShieldUpItemValueRatio},
        {"nrj-up-item-value-ratio", &FDifficultyRow::EnergyUpItemValueRatio},
    }};
    for (const FKeyField& Entry : Fields)
    {
        if (Entry.Key == Key)
        {
            return &(Row.*Entry.Field);
        }
    }
    return nullptr;
}

void ReadDifficultyLine(FDifficulty& Difficulty, size_t& RowIndex, std::string_view Line)
{
    // Everything from '#' on is a comment. A line left without '=' is skipped.
    Line = Line.substr(0, Line.find('#'));
    const size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos)
    {
        return;
    }
    const std::string Key = ToLowerAscii(Line.substr(0, Equals));
    // A value that does not parse skips the line, including a level switch.
    const std::optional<float> Value = ParseFloat(Line.substr(Equals + 1));
    if (!Value)
    {
        return;
    }
    if (Key == "difficulty-level")
    {
        // The value is truncated to a row, so 2.7 selects row 2. Values outside 0 up to 4 are
        // ignored and the current row stays.
        if (*Value >= 0.0f && *Value < 4.0f)
        {
            RowIndex = static_cast<size_t>(*Value);
            Difficulty.Level = RowIndex;
        }
        return;
    }
    // Unknown keys are ignored.
    if (float* Field = FindRowField(Difficulty.Rows[RowIndex], Key))
    {
        *Field = *Value;
    }
}

bool IsShieldRegeneratingKind(std::string_view SubType)
{
    static constexpr std::array<std::string_view, 9> Kinds = {"cop",  "walker", "burner", "jeep", "roller",
                                                              "heli", "turret", "spider", "tank"};
    // The subtype is lowercased before it is compared with the nine kinds.
    const std::string Kind = ToLowerAscii(SubType);
    return std::find(Kinds.begin(), Kinds.end(), Kind) != Kinds.end();
}

void RegainShield(float& Shield, float Step, float Max)
{
    // A shield already above Max is brought down to Max.
    Shield = std::min(Shield + Step, Max);
}
} // namespace

FDifficulty DefaultDifficulty()
{
    FDifficulty Difficulty;
    Difficulty.Rows = {
        MakeRow(20000.0f, 20000.0f, 1.0f, 0.5f, 0.5f, 2.0f, 0.0f, 2.0f, 0.5f, 0.5f),
        MakeRow(10000.0f, 10000.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f),
        MakeRow(10000.0f, 10000.0f, 0.5f, 2.0f, 3.0f, 1.0f, 2.0f, 0.5f, 2.0f, 2.0f),
        MakeRow(10000.0f, 10000.0f, 0.5f, 4.0f, 6.0f, 1.0f, 4.0f, 0.25f, 4.0f, 4.0f),
    };
    // Level 1 matches the row that ReadDifficulty writes to before any level key.
    Difficulty.Level = 1;
    return Difficulty;
}

FDifficulty ReadDifficulty(std::string_view Text)
{
    FDifficulty Difficulty = DefaultDifficulty();
    // Keys that appear before any "difficulty-level" line go to row 1.
    size_t RowIndex = 1;
    while (!Text.empty())
    {
        // The last line may lack a newline: npos takes the rest of the text and the loop then
        // stops.
        const size_t End = Text.find('\n');
        ReadDifficultyLine(Difficulty, RowIndex, Text.substr(0, End));
        if (End == std::string_view::npos)
        {
            break;
        }
        Text.remove_prefix(End + 1);
    }
    return Difficulty;
}

void RegenerateShields(std::span<FObject> Objects, const FLevel& Level, FPlayerState& Player)
{
    for (FObject& Object : Objects)
    {
        // Objects with no step or no placed entry are skipped.
        if (Object.ShieldUpStep == 0.0f || Object.PlacedIndex >= Level.PlacedObjects.size())
        {
            continue;
        }
        const FPlacedObject& Placed = Level.PlacedObjects[Object.PlacedIndex];
        // Removed placed objects no longer regain shield.
        if (!Placed.bRemoved && IsShieldRegeneratingKind(Placed.SubType))
        {
            RegainShield(Object.Shield, Object.ShieldUpStep, Object.ShieldMax);
        }
    }
    if (Player.ShieldUpStep != 0.0f)
    {
        RegainShield(Player.Shield, Player.ShieldUpStep, Player.ShieldMax);
    }
}
