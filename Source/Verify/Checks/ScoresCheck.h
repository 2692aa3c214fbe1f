#pragma once

// The score table ranks three runs as the score screen shows them and comes
// back from its file byte for byte.

#include "Profile/Scores/ScoreTable.h"

#include <functional>

// The table operations the check drives; tests hand in faulty ones.
struct FScoreOperations
{
    std::function<uint32_t(FScoreTable&, const FScoreRecord&)> Insert = InsertScore;
    std::function<bool(const std::filesystem::path&, const FScoreTable&)> Write =
        [](const std::filesystem::path& Path, const FScoreTable& Table) { return WriteScores(Path, Table); };
    std::function<FScoreTable(const std::filesystem::path&)> Read = ReadScores;
};

// The file goes into a fresh private temporary folder, removed afterwards.
bool CheckScores(const FScoreOperations& Operations = {});
