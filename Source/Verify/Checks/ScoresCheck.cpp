/*
 * Fills an empty score table with three runs and checks the ranks Insert returns and the resulting
 * row order. It then writes the table into a private temporary folder, reads it back, and compares
 * encodings. The operations arrive through FScoreOperations, so replacement functions can go
 * through the same check.
 */
#include "Verify/Checks/ScoresCheck.h"

#include "Platform/PrivateTempFolder.h"

#include <algorithm>
#include <string_view>

namespace
{
struct FRun
{
    std::string_view Name;
    uint32_t Level = 0;
    uint32_t Killed = 0;
    uint32_t Money = 0;
    uint32_t HitPercent = 0;
    uint32_t Shots = 0;
    uint32_t Minutes = 0;
    uint32_t Seconds = 0;
};

FScoreRecord MakeRecord(const FRun& Run)
{
    FScoreRecord Record;
    // The tower is fixed at 1 for every run, and the name's characters are copied to the front of
    // Name.
    Record.Values[ScoreTower] = 1;
    Record.Values[ScoreLevel] = Run.Level;
    Record.Values[ScoreKilled] = Run.Killed;
    Record.Values[ScoreMoney] = Run.Money;
    Record.Values[ScoreHitPercent] = Run.HitPercent;
    Record.Values[ScoreShots] = Run.Shots;
    Record.Values[ScoreMinutes] = Run.Minutes;
    Record.Values[ScoreSeconds] = Run.Seconds;
    std::copy(Run.Name.begin(), Run.Name.end(), Record.Name.begin());
    return Record;
}

// "Tie" equals "Low" in every ranked column and goes above it.
bool RanksThreeRuns(const FScoreOperations& Operations, FScoreTable& Table)
{
    const uint32_t Low = Operations.Insert(Table, MakeRecord({"Low", 1, 5, 1000, 75, 4, 1, 0}));
    const uint32_t High = Operations.Insert(Table, MakeRecord({"High", 2, 0, 0, 0, 0, 0, 1}));
    const uint32_t Tie = Operations.Insert(Table, MakeRecord({"Tie", 1, 5, 1000, 75, 4, 0, 1}));
    // In the empty table Low ranks 1, High with the higher level takes rank 1, and Tie lands at 2,
    // leaving Low as Table[2].
    return Low == 1 && High == 1 && Tie == 2 && Table[2].NameText().starts_with("L");
}

bool ReadsBack(const FScoreOperations& Operations, const FScoreTable& Table)
{
    const FPrivateTempFolder Folder("opentalox-verify-");
    if (!Folder.Get())
    {
        return false;
    }
    const std::filesystem::path Path = *Folder.Get() / "opentalox-verify.sco";
    if (!Operations.Write(Path, Table))
    {
        return false;
    }
    // Compares the EncodeScores output of both tables, so any field the file drops or alters shows
    // as a mismatch.
    return EncodeScores(Operations.Read(Path)) == EncodeScores(Table);
}
} // namespace

bool CheckScores(const FScoreOperations& Operations)
{
    FScoreTable Table{};
    const bool bRanked = RanksThreeRuns(Operations, Table);
    // The file round trip runs even when the ranking failed.
    const bool bReadBack = ReadsBack(Operations, Table);
    return bRanked && bReadBack;
}
