/*
 * Builds, ranks, reads and writes the twenty-row score table. Each record is stored as thirteen
 * little-endian 32-bit words followed by the 20-byte name, at fixed offsets row by row. Decoding
 * accepts only a buffer of the exact file size. InsertScore keeps rows sorted by the ranked
 * columns, best first, and pushes out the last row when a record enters.
 */
#include "Profile/Scores/ScoreTable.h"

#include "Profile/Scores/ScoreColumns.h"
#include "Resources/Files/FileHelpers.h"
#include "Resources/Files/WriteSteps.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

namespace
{
uint32_t ReadWord(std::span<const uint8_t> Bytes, size_t Offset)
{
    // The least significant byte comes first, so the file reads the same on any host byte order.
    return static_cast<uint32_t>(Bytes[Offset]) | static_cast<uint32_t>(Bytes[Offset + 1]) << 8 |
           static_cast<uint32_t>(Bytes[Offset + 2]) << 16 | static_cast<uint32_t>(Bytes[Offset + 3]) << 24;
}

void WriteWord(std::vector<uint8_t>& Bytes, size_t Offset, uint32_t Value)
{
    for (size_t Byte = 0; Byte < 4; ++Byte)
    {
        Bytes[Offset + Byte] = static_cast<uint8_t>(Value >> (8 * Byte));
    }
}

// Larger is better in the first ranked column that differs; 0 on a tie.
int CompareRanked(const FScoreRecord& A, const FScoreRecord& B)
{
    for (size_t Column = 0; Column < ScoreColumnCount; ++Column)
    {
        // Only columns flagged ranked take part, in column order: tower, level, kills, money, hit
        // percent, then shots.
        if ((ScoreColumns[Column].Flags & ScoreColumnRanked) == 0 || A.Values[Column] == B.Values[Column])
        {
            continue;
        }
        return A.Values[Column] > B.Values[Column] ? 1 : -1;
    }
    return 0;
}
} // namespace

bool FScoreRecord::IsEmpty() const
{
    return Name[0] == '\0' && std::all_of(Values.begin(), Values.end(), [](uint32_t Value) { return Value == 0; });
}

std::string_view FScoreRecord::NameText() const
{
    const auto End = std::find(Name.begin(), Name.end(), '\0');
    // Stops at the first zero byte, or after 20 bytes when there is none.
    return std::string_view(Name.data(), static_cast<size_t>(End - Name.begin()));
}

FScoreRecord MakeScoreRecord(uint32_t Tower, uint32_t Level, int32_t Killed, int32_t Money, int32_t Hits,
                             int32_t Misses, uint32_t PlayTimeMs, std::string_view Name)
{
    // Wide enough that many hits cannot overflow the percentage.
    const int64_t Shots = int64_t{Hits} + Misses;
    // For example, 30 hits and 10 misses give 40 shots and 75 percent; no shots gives 0 instead of
    // a division by zero.
    const int64_t HitPercent = Shots == 0 ? 0 : int64_t{Hits} * 100 / Shots;
    FScoreRecord Record;
    Record.Values[ScoreTower] = Tower;
    Record.Values[ScoreLevel] = Level;
    Record.Values[ScoreKilled] = static_cast<uint32_t>(Killed);
    Record.Values[ScoreMoney] = static_cast<uint32_t>(Money);
    Record.Values[ScoreHitPercent] = static_cast<uint32_t>(HitPercent);
    Record.Values[ScoreShots] = static_cast<uint32_t>(Shots);
    // Whole hours: a run of 61 hours shows 61, not 1.
    Record.Values[ScoreHours] = PlayTimeMs / 3600000u;
    // For example, 3725000 ms gives 1 hour, 2 minutes and 5 seconds.
    Record.Values[ScoreMinutes] = PlayTimeMs / 60000u % 60u;
    Record.Values[ScoreSeconds] = PlayTimeMs / 1000u % 60u;
    // At most 19 bytes are copied, so the zeroed name always keeps a terminating zero.
    const size_t Length = std::min(Name.size(), ScoreNameSize - 1);
    std::memcpy(Record.Name.data(), Name.data(), Length);
    return Record;
}

FScoreTable DecodeScores(std::span<const uint8_t> Bytes)
{
    FScoreTable Table{};
    if (Bytes.size() != ScoreFileSize)
    {
        return Table;
    }
    for (size_t Row = 0; Row < ScoreTableRows; ++Row)
    {
        const auto Record = Bytes.subspan(Row * ScoreRecordSize, ScoreRecordSize);
        for (size_t Column = 0; Column < ScoreColumnCount; ++Column)
        {
            Table[Row].Values[Column] = ReadWord(Record, Column * 4);
        }
        std::memcpy(Table[Row].Name.data(), Record.data() + ScoreColumnCount * 4, ScoreNameSize);
        // Forces the last byte to zero even when the file's name field has none, keeping the name
        // at most 19 bytes.
        Table[Row].Name.back() = '\0';
    }
    return Table;
}

std::vector<uint8_t> EncodeScores(const FScoreTable& Table)
{
    std::vector<uint8_t> Bytes(ScoreFileSize, 0);
    for (size_t Row = 0; Row < ScoreTableRows; ++Row)
    {
        const size_t Base = Row * ScoreRecordSize;
        for (size_t Column = 0; Column < ScoreColumnCount; ++Column)
        {
            WriteWord(Bytes, Base + Column * 4, Table[Row].Values[Column]);
        }
        std::memcpy(Bytes.data() + Base + ScoreColumnCount * 4, Table[Row].Name.data(), ScoreNameSize);
    }
    return Bytes;
}

FScoreTable ReadScores(const std::filesystem::path& Path)
{
    std::error_code Error;
    // On error file_size returns the all-ones value, which never equals the table size, so the
    // error is checked as well.
    if (std::filesystem::file_size(Path, Error) != ScoreFileSize || Error)
    {
        return FScoreTable{};
    }
    std::ifstream File(Path, std::ios::binary);
    // One byte more than a table shows a file that grew since it was sized.
    std::vector<uint8_t> Bytes(ScoreFileSize + 1);
    File.read(reinterpret_cast<char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    // A stream error empties the buffer; otherwise only the bytes actually read are kept, so a
    // file that shrank also fails DecodeScores' size check.
    Bytes.resize(File.bad() ? 0 : static_cast<size_t>(File.gcount()));
    return DecodeScores(Bytes);
}

bool WriteScores(const std::filesystem::path& Path, const FScoreTable& Table, const FWriteFaults& Faults)
{
    if (Path.has_parent_path())
    {
        MakeFolders(Path.parent_path(), Faults);
    }
    return WriteFileReplacing(Path, EncodeScores(Table), Faults);
}

uint32_t InsertScore(FScoreTable& Table, const FScoreRecord& Record)
{
    size_t Position = ScoreTableRows;
    // Moves up while the new record is at least as good as the row above, so on a tie it lands
    // above the equal rows. Against an empty table it ties everywhere and takes rank 1.
    while (Position > 0 && CompareRanked(Record, Table[Position - 1]) >= 0)
    {
        --Position;
    }
    // Position 20 means it ranks below the last row, and the table is left untouched.
    if (Position == ScoreTableRows)
    {
        return 0;
    }
    // Shifts rows Position through 18 down by one, dropping row 19.
    std::move_backward(Table.begin() + static_cast<ptrdiff_t>(Position), Table.end() - 1, Table.end());
    Table[Position] = Record;
    return static_cast<uint32_t>(Position + 1);
}
