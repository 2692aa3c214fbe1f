/*
 * Builds codebook look-up tables and implements the bit reader's out-of-line parts. FromWidths
 * turns row widths into symbol ranges and fills the Fast table, and Stored builds the stored
 * codebooks once on first use. ReadCodebookDescriptor either picks a stored codebook or reads
 * custom widths, and SkipExtension steps over length-prefixed blocks.
 */
#include "Video/IntroBitReader.h"

#include "Video/IntroTables.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
// Mirrors the bits of every byte; 0b00000011 becomes 0b11000000.
constexpr std::array<uint8_t, 256> MakeByteReversal()
{
    std::array<uint8_t, 256> Table{};
    for (uint32_t Value = 0; Value < 256; ++Value)
    {
        uint32_t Reversed = 0;
        for (uint32_t Bit = 0; Bit < 8; ++Bit)
        {
            Reversed |= ((Value >> Bit) & 1u) << (7 - Bit);
        }
        Table[Value] = static_cast<uint8_t>(Reversed);
    }
    return Table;
}

// Mirrors the low Count bits, so a value sent most significant bit first lands correctly in the
// LSB-first stream; 0b001 with Count 3 gives 0b100.
uint32_t ReverseLowBits(uint32_t Value, uint32_t Count)
{
    uint32_t Reversed = 0;
    for (uint32_t Bit = 0; Bit < Count; ++Bit)
    {
        Reversed |= ((Value >> Bit) & 1u) << (Count - 1 - Bit);
    }
    return Reversed;
}

// Every code short enough for the table, as it appears in the stream: the
// row's prefix of ones and its stop bit, then the value most significant
// bit first; the bits after it may be anything.
void FillFastTable(FIntroCodebook& Codebook)
{
    constexpr uint32_t FastBits = FIntroCodebook::FastBits;
    const uint32_t LastRow = Codebook.RowCount - 1;
    for (uint32_t Row = 0; Row < Codebook.RowCount; ++Row)
    {
        // Row ones and a stop bit, except in the last row, which has no stop bit. With 3 rows the
        // prefixes are 0, 10 and 11.
        const uint32_t PrefixBits = Row + (Row < LastRow ? 1 : 0);
        const uint32_t Width = Codebook.Widths[Row];
        const uint32_t Length = PrefixBits + Width;
        if (Length > FastBits)
        {
            continue;
        }
        const uint32_t Prefix = (1u << Row) - 1; // Row ones, then a zero stop bit
        for (uint32_t Value = 0; Value < (1u << Width); ++Value)
        {
            const uint32_t Symbol = Codebook.RowStarts[Row] + Value;
            // The entry holds only 10 bits of symbol, so larger symbols leave their entries at 0
            // and are read the slow way.
            if (Symbol > 0x3FF)
            {
                break;
            }
            const uint32_t Code = Prefix | (ReverseLowBits(Value, Width) << PrefixBits);
            // Every pattern of the bits after the code maps to the same entry; a 5-bit code fills
            // 256 entries.
            for (uint32_t Rest = 0; Rest < (1u << (FastBits - Length)); ++Rest)
            {
                Codebook.Fast[Code | (Rest << Length)] = (Symbol << 6) | Length;
            }
        }
    }
    // The code after a short one lies in the bits left over when it is short
    // enough; the bits above them, zero in the index, do not matter then.
    for (uint32_t Bits = 0; Bits <= FIntroCodebook::FastMask; ++Bits)
    {
        const uint32_t First = Codebook.Fast[Bits];
        const uint32_t FirstLength = First & 63;
        if (FirstLength == 0 || FirstLength >= FastBits)
        {
            continue;
        }
        // The mask keeps only the second code's own entry, not its pair. A first code of 4 bits
        // and a second of 6 give a pair length of 10.
        const uint32_t Second = Codebook.Fast[Bits >> FirstLength] & 0xFFFF;
        const uint32_t Length = FirstLength + (Second & 63);
        if ((Second & 63) != 0 && Length <= FastBits)
        {
            Codebook.Fast[Bits] = First | (Length << 16) | ((Second >> 6) << 22);
        }
    }
}
} // namespace

const std::array<uint8_t, 256> FIntroBitReader::ByteReversal = MakeByteReversal();

FIntroCodebook FIntroCodebook::FromWidths(uint32_t RowCount, std::span<const uint8_t> Widths)
{
    FIntroCodebook Codebook;
    // Rows are capped at 16 and at the widths given. Widths are capped at 15 so that the shifts
    // stay in range and ReverseBits' 16-bit reversal covers the value.
    Codebook.RowCount = std::min<uint32_t>({RowCount, 16, static_cast<uint32_t>(Widths.size())});
    uint32_t Start = 0;
    for (uint32_t Row = 0; Row < Codebook.RowCount; ++Row)
    {
        Codebook.Widths[Row] = static_cast<uint8_t>(std::min<uint32_t>(Widths[Row], 15));
        Codebook.RowStarts[Row] = Start;
        // Widths 1, 2 and 3 give row starts 0, 2 and 6.
        Start += 1u << Codebook.Widths[Row];
    }
    FillFastTable(Codebook);
    return Codebook;
}

const FIntroCodebook& FIntroCodebook::Stored(uint32_t Index)
{
    // Built on the first call only, which C++ guarantees for a local static even with concurrent
    // callers.
    static const auto Codebooks = []
    {
        std::array<FIntroCodebook, IntroTables::BlockCodebooks.size()> Built;
        for (size_t Book = 0; Book < Built.size(); ++Book)
        {
            const IntroTables::FCodebookRows& Rows = IntroTables::BlockCodebooks[Book];
            Built[Book] = FromWidths(Rows.RowCount, Rows.Widths);
        }
        return Built;
    }();
    // Index must be below BlockCodebooks.size().
    return Codebooks[Index];
}

void FIntroBitReader::SkipExtension()
{
    for (;;)
    {
        const uint32_t Length = ReadBits(8);
        if (Length == 0)
        {
            return;
        }
        // Skips Length bytes but stops at the end, or stays put if already past it: position 80,
        // end 96 and length 4 give 96.
        BitPosition = std::min(BitPosition + uint64_t{Length} * 8, std::max(BitPosition, EndPosition()));
    }
}

std::expected<FIntroCodebook, std::string> FIntroBitReader::ReadCodebookDescriptor()
{
    const uint32_t Selector = ReadBits(3);
    // Selectors 0 to 6 pick stored codebooks; 7 brings its own rows.
    if (Selector < 7)
    {
        return FIntroCodebook::Stored(Selector);
    }
    const uint32_t RowCount = ReadBits(4);
    // A codebook needs at least one row, since the slow decoder uses the last row.
    if (RowCount == 0)
    {
        return std::unexpected(std::string("bad codebook"));
    }
    std::array<uint8_t, 16> Widths{};
    for (uint32_t Row = 0; Row < RowCount; ++Row)
    {
        Widths[Row] = static_cast<uint8_t>(ReadBits(4));
    }
    return FIntroCodebook::FromWidths(RowCount, Widths);
}
