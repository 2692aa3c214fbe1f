// Any bytes as the score file, as a new record and as cell formats. Nothing
// may crash; a table of the right size encodes back to its bytes with each
// name's last byte cleared; ranking keeps the table sorted.

#include "Profile/Scores/ScoreColumns.h"
#include "Profile/Scores/ScoreTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Each record ranks at least as high as the one below it: inserted into a
// table holding only the lower one, it goes first.
bool IsSortedByRank(const FScoreTable& Table)
{
    for (size_t Row = 1; Row < Table.size(); ++Row)
    {
        FScoreTable Pair{};
        Pair[0] = Table[Row];
        if (InsertScore(Pair, Table[Row - 1]) != 1)
        {
            return false;
        }
    }
    return true;
}

void CheckTable(std::span<const uint8_t> Bytes)
{
    const FScoreTable Table = DecodeScores(Bytes);
    if (Bytes.size() == ScoreFileSize)
    {
        std::vector<uint8_t> Expected(Bytes.begin(), Bytes.end());
        for (size_t Row = 0; Row < ScoreTableRows; ++Row)
        {
            Expected[Row * ScoreRecordSize + ScoreRecordSize - 1] = 0;
        }
        if (EncodeScores(Table) != Expected)
        {
            std::abort();
        }
    }
    else if (Table != FScoreTable{})
    {
        std::abort();
    }
    const auto Width = [](std::string_view Text) { return static_cast<int32_t>(Text.size() * 7); };
    const auto Same = [](std::string_view Text) { return std::string(Text); };
    BuildScoreTexts(Table, Width, Same);

    FScoreTable Ranked{};
    for (const FScoreRecord& Record : Table)
    {
        InsertScore(Ranked, Record);
    }
    if (!IsSortedByRank(Ranked))
    {
        std::abort();
    }
}

void CheckRecord(std::span<const uint8_t> Bytes)
{
    uint32_t Words[8] = {};
    std::memcpy(Words, Bytes.data(), std::min(Bytes.size(), sizeof(Words)));
    const std::string_view Name(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    const FScoreRecord Record =
        MakeScoreRecord(Words[0], Words[1], static_cast<int32_t>(Words[2]), static_cast<int32_t>(Words[3]),
                        static_cast<int32_t>(Words[4]), static_cast<int32_t>(Words[5]), Words[6], Name);
    if (Record.Name.back() != '\0' || Record.Values[ScoreMinutes] > 59 || Record.Values[ScoreSeconds] > 59)
    {
        std::abort();
    }
    FormatScoreCell(Name, Words[7]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::span<const uint8_t> Bytes(Data, Size);
    CheckTable(Bytes);
    CheckRecord(Bytes);
    return 0;
}
