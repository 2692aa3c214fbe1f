/*
 * Checks the four slot arrays of Terrain.json against the map grid and packs the placed objects
 * into little-endian 16-bit binary. ReadSlots only checks shape: the declared width and height,
 * the number of slot arrays, and each array's kind and length. It returns pointers into the parsed
 * JSON, so Terrain must outlive the build. BuildTerrainPlacement then checks every value before it
 * writes anything, so a bad file yields an error and no bytes. The output is the world extent
 * followed by one 6-byte record per non-zero object.
 */
#include "Tools/Levels/TerrainPlacementRebuild.h"

#include "Tools/JsonNumbers.h"

#include <fmt/format.h>

#include <array>

namespace
{
constexpr size_t SlotCount = 4;
// The level loader reads the object number of a record as signed 16 bits.
constexpr int64_t LargestObjectNumber = 32767;

// Writes the low byte first, then the high byte. For example, 0x1234 becomes 0x34, 0x12. Bits
// above 16 are dropped.
void AppendU16(std::vector<uint8_t>& Bytes, uint32_t Value)
{
    Bytes.push_back(static_cast<uint8_t>(Value));
    Bytes.push_back(static_cast<uint8_t>(Value >> 8));
}

using FSlots = std::array<const std::vector<FJsonValue>*, SlotCount>;

// The && chain stops early, so Arrays is indexed only after its size has been found to be
// SlotCount.
std::expected<FSlots, std::string> ReadSlots(const FJsonValue& Terrain, uint32_t Columns, uint32_t Rows)
{
    const std::vector<FJsonValue>& Arrays = FindJsonMember(Terrain, "Slots").Items;
    bool bFits = JsonRoundedInteger(FindJsonMember(Terrain, "Width")) == int64_t{Columns} &&
                 JsonRoundedInteger(FindJsonMember(Terrain, "Height")) == int64_t{Rows} && Arrays.size() == SlotCount;
    FSlots Slots{};
    for (size_t Slot = 0; bFits && Slot < SlotCount; ++Slot)
    {
        Slots[Slot] = &Arrays[Slot].Items;
        // The product is taken in 64 bits, so a large Columns times Rows cannot wrap before the
        // comparison.
        bFits = Arrays[Slot].Kind == EJsonKind::Array && Slots[Slot]->size() == uint64_t{Columns} * Rows;
    }
    if (!bFits)
    {
        return std::unexpected(
            fmt::format("Terrain.json must be {}x{} like the map, with {} slot arrays", Columns, Rows, SlotCount));
    }
    return Slots;
}
} // namespace

std::expected<std::vector<uint8_t>, std::string> BuildTerrainPlacement(const FJsonValue& Terrain, uint32_t Columns,
                                                                       uint32_t Rows, uint32_t ExtentX,
                                                                       uint32_t ExtentY)
{
    const auto Slots = ReadSlots(Terrain, Columns, Rows);
    if (!Slots)
    {
        return std::unexpected(Slots.error());
    }
    // Values are checked in the order a reader of the file meets them.
    for (size_t Slot = 0; Slot < SlotCount; ++Slot)
    {
        for (uint32_t Row = 0; Row < Rows; ++Row)
        {
            for (uint32_t Column = 0; Column < Columns; ++Column)
            {
                // Each slot array is row-major: cell (Column, Row) lies at Row * Columns + Column.
                const FJsonValue& Value = (*(*Slots)[Slot])[size_t{Row} * Columns + Column];
                const std::optional<int64_t> Number = JsonRoundedInteger(Value);
                if (!Number || *Number < 0 || *Number > LargestObjectNumber)
                {
                    return std::unexpected(fmt::format("Terrain.json slot {} at cell {}, {} holds {}; object numbers "
                                                       "run from 0 to {}",
                                                       Slot, Column, Row, JsonNumberToText(Value),
                                                       LargestObjectNumber));
                }
                // Edge cells are the last column and the last two rows. On a 10 x 8 grid these are
                // column 9 and rows 6 and 7.
                const bool bEdge = Column + 1 == Columns || Row + 2 >= Rows;
                if (*Number != 0 && bEdge)
                {
                    return std::unexpected(fmt::format("Terrain.json has terrain at cell {}, {}; the last column and "
                                                       "the last two rows must stay empty, or the original crashes",
                                                       Column, Row));
                }
            }
        }
    }
    // The header holds ExtentX and then ExtentY.
    std::vector<uint8_t> Bytes;
    AppendU16(Bytes, ExtentX);
    AppendU16(Bytes, ExtentY);
    // Records run column by column, then row, then slot. This differs from the slot-first order of
    // the checks above. An object 5 in slot 1 at column 2, row 3 adds the bytes 02 00 03 00 05 00.
    for (uint32_t Column = 0; Column < Columns; ++Column)
    {
        for (uint32_t Row = 0; Row < Rows; ++Row)
        {
            for (size_t Slot = 0; Slot < SlotCount; ++Slot)
            {
                // Every value has already passed the 0 to 32767 check, so the cast to uint32_t
                // keeps it unchanged. Zero means an empty slot and writes no record.
                const int64_t Object =
                    JsonRoundedInteger((*(*Slots)[Slot])[size_t{Row} * Columns + Column]).value_or(0);
                if (Object != 0)
                {
                    AppendU16(Bytes, Column);
                    AppendU16(Bytes, Row);
                    AppendU16(Bytes, static_cast<uint32_t>(Object));
                }
            }
        }
    }
    return Bytes;
}
