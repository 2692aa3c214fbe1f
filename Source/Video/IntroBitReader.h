#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

// A block Huffman codebook: rows of growing symbol ranges, each row selected
// by a unary prefix and followed by its own number of bits.
struct FIntroCodebook
{
    uint32_t RowCount = 0;
    std::array<uint8_t, 16> Widths{};
    std::array<uint32_t, 16> RowStarts{}; // first symbol of every row
    // Codes of up to FastBits bits looked up at once: length << 10 | symbol,
    // 0 where the code is longer.
    static constexpr uint32_t FastBits = 12;
    std::array<uint16_t, 1u << FastBits> Fast{};

    static FIntroCodebook FromWidths(uint32_t RowCount, std::span<const uint8_t> Widths);
};

// Bits of one picture chunk, least significant bit of each byte first.
// Reads past the end give zero bits and still advance, so callers check the
// position against the end where it matters.
class FIntroBitReader
{
public:
    explicit FIntroBitReader(std::span<const uint8_t> Bytes) : Data(Bytes) {}

    uint32_t ReadBits(uint32_t Count) // Count <= 32
    {
        const uint64_t Word = Peek64();
        BitPosition += Count;
        return static_cast<uint32_t>(Word & ((uint64_t{1} << Count) - 1));
    }
    bool ReadBit() { return ReadBits(1) != 0; }
    void SkipBits(uint64_t Count) { BitPosition += Count; }
    void Align() { BitPosition = (BitPosition + 7) & ~uint64_t{7}; }

    uint64_t Position() const { return BitPosition; }
    uint64_t EndPosition() const { return static_cast<uint64_t>(Data.size()) * 8; }
    bool IsPastEnd() const { return BitPosition > EndPosition(); }
    bool IsAtOrPastEnd() const { return BitPosition >= EndPosition(); }

    // Length-prefixed byte blocks up to a zero length byte.
    void SkipExtension();
    // 3 bits choose a stored codebook; 7 brings rows of its own.
    std::expected<FIntroCodebook, std::string> ReadCodebookDescriptor();
    // One block symbol; a value of 256 or more is returned as it is.
    uint32_t ReadBlockSymbol(const FIntroCodebook& Codebook)
    {
        if (Codebook.RowCount == 0)
            return 256;
        const uint64_t Bits = Peek64();
        const uint16_t Entry = Codebook.Fast[Bits & ((1u << FIntroCodebook::FastBits) - 1)];
        if (Entry != 0) [[likely]]
        {
            BitPosition += Entry >> 10;
            return Entry & 0x3FF;
        }
        // The longest code is 14 prefix bits and 15 value bits: well inside
        // the 57 bits a peek always holds.
        const uint64_t Word = Peek64();
        const uint32_t LastRow = Codebook.RowCount - 1;
        const uint32_t Row = std::min<uint32_t>(static_cast<uint32_t>(std::countr_one(Word)), LastRow);
        const uint32_t PrefixBits = Row + (Row < LastRow ? 1 : 0);
        const uint32_t Width = Codebook.Widths[Row];
        const uint32_t Raw = static_cast<uint32_t>((Word >> PrefixBits) & ((1u << Width) - 1));
        BitPosition += PrefixBits + Width;
        return Codebook.RowStarts[Row] + ReverseBits(Raw, Width);
    }

private:
    // The next bits from the position on, at least 57 of them; zeros past the end.
    uint64_t Peek64() const
    {
        const uint64_t ByteIndex = BitPosition >> 3;
        if (ByteIndex + 8 <= Data.size()) [[likely]]
        {
            uint64_t Word;
            std::memcpy(&Word, Data.data() + ByteIndex, 8);
            if constexpr (std::endian::native == std::endian::big)
                Word = std::byteswap(Word);
            return Word >> (BitPosition & 7);
        }
        return PeekNearEnd();
    }
    uint64_t PeekNearEnd() const;
    static uint32_t ReverseBits(uint32_t Value, uint32_t Count)
    {
        const uint32_t Reversed16 = (static_cast<uint32_t>(ByteReversal[Value & 0xFF]) << 8) | ByteReversal[(Value >> 8) & 0xFF];
        return Reversed16 >> (16 - Count);
    }
    static const std::array<uint8_t, 256> ByteReversal;

    std::span<const uint8_t> Data;
    uint64_t BitPosition = 0;
};
