#pragma once

// The table of the twenty best runs, kept in "qz.sco" in the game folder:
// exactly twenty 72-byte records, best first, with no header.

#include "Resources/Files/WriteFaults.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

inline constexpr size_t ScoreColumnCount = 13;
inline constexpr size_t ScoreNameSize = 20;
inline constexpr size_t ScoreRecordSize = ScoreColumnCount * 4 + ScoreNameSize;
inline constexpr size_t ScoreTableRows = 20;
inline constexpr size_t ScoreFileSize = ScoreRecordSize * ScoreTableRows;

enum EScoreColumn : uint8_t
{
    ScoreTitleColumn = 0,
    ScoreRankColumn = 1,
    ScoreTower = 2,
    ScoreLevel = 3,
    ScoreKilled = 4,
    ScoreMoney = 5,
    ScoreHitPercent = 6,
    ScoreShots = 7,
    ScoreHours = 8,
    ScoreMinutes = 9,
    ScoreSeconds = 10,
    ScoreNameColumn = 11,
    ScoreEndColumn = 12,
};

// One value per column of the score screen, then the name (at most 19
// bytes, zero padded). An all-zero record is an empty row.
struct FScoreRecord
{
    std::array<uint32_t, ScoreColumnCount> Values{};
    std::array<char, ScoreNameSize> Name{};

    bool IsEmpty() const;
    std::string_view NameText() const;
    friend bool operator==(const FScoreRecord&, const FScoreRecord&) = default;
};

using FScoreTable = std::array<FScoreRecord, ScoreTableRows>;

// Hit percentage and shots from the hits and misses, the play time split
// into hours, minutes and seconds, the name cut to 19 bytes.
FScoreRecord MakeScoreRecord(uint32_t Tower, uint32_t Level, int32_t Killed, int32_t Money, int32_t Hits,
                             int32_t Misses, uint32_t PlayTimeMs, std::string_view Name);

// The table of exactly 1440 bytes; anything else gives an empty table.
FScoreTable DecodeScores(std::span<const uint8_t> Bytes);
std::vector<uint8_t> EncodeScores(const FScoreTable& Table);

// An empty table when the file is missing, unreadable or not 1440 bytes.
FScoreTable ReadScores(const std::filesystem::path& Path);

// Creates missing folders and replaces the file whole; the old file stays
// when the write fails.
bool WriteScores(const std::filesystem::path& Path, const FScoreTable& Table, const FWriteFaults& Faults = {});

// The new record's rank 1..20 (it goes above every record it ties with), or
// 0 when it does not enter the table, which then stays as it was.
uint32_t InsertScore(FScoreTable& Table, const FScoreRecord& Record);
