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
    // 0 where the code is longer. 13 bits hold every code of the stored
    // codebooks, so only custom ones ever take the slow way, whose branch
    // would otherwise be mispredicted on busy pictures.
    static constexpr uint32_t FastBits = 13;
    std::array<uint16_t, 1u << FastBits> Fast{};

    static FIntroCodebook FromWidths(uint32_t RowCount, std::span<const uint8_t> Widths);
};

// The next bits of Bytes from a bit position on, at least 57 of them; zeros
// past the end.
uint64_t PeekIntroBits(std::span<const uint8_t> Bytes, uint64_t BitPosition);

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
    std::span<const uint8_t> Bytes() const { return Data; }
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
        return DecodeLongSymbol(Codebook, Bits, BitPosition);
    }

    // A code too long for the codebook's table, read from Bits, the next
    // bits from the position on; the length read is added to Length.
    static uint32_t DecodeLongSymbol(const FIntroCodebook& Codebook, uint64_t Bits, uint64_t& Length)
    {
        // The longest code is 15 prefix bits and 15 value bits: well inside
        // the 57 bits a peek always holds.
        const uint32_t LastRow = Codebook.RowCount - 1;
        const uint32_t Row = std::min<uint32_t>(static_cast<uint32_t>(std::countr_one(Bits)), LastRow);
        const uint32_t PrefixBits = Row + (Row < LastRow ? 1 : 0);
        const uint32_t Width = Codebook.Widths[Row];
        const uint32_t Raw = static_cast<uint32_t>((Bits >> PrefixBits) & ((1u << Width) - 1));
        Length += PrefixBits + Width;
        return Codebook.RowStarts[Row] + ReverseBits(Raw, Width);
    }

private:
    uint64_t Peek64() const { return PeekIntroBits(Data, BitPosition); }
    static uint32_t ReverseBits(uint32_t Value, uint32_t Count)
    {
        const uint32_t Reversed16 = (static_cast<uint32_t>(ByteReversal[Value & 0xFF]) << 8) | ByteReversal[(Value >> 8) & 0xFF];
        return Reversed16 >> (16 - Count);
    }
    static const std::array<uint8_t, 256> ByteReversal;

    std::span<const uint8_t> Data;
    uint64_t BitPosition = 0;
};

inline uint64_t PeekIntroBitsNearEnd(std::span<const uint8_t> Bytes, uint64_t BitPosition)
{
    uint64_t Word = 0;
    for (uint64_t Index = Bytes.size(); Index-- > (BitPosition >> 3);)
        Word = (Word << 8) | Bytes[Index];
    return Word >> (BitPosition & 7);
}

inline uint64_t PeekIntroBits(std::span<const uint8_t> Bytes, uint64_t BitPosition)
{
    const uint64_t ByteIndex = BitPosition >> 3;
    if (ByteIndex + 8 <= Bytes.size()) [[likely]]
    {
        uint64_t Word;
        std::memcpy(&Word, Bytes.data() + ByteIndex, 8);
        if constexpr (std::endian::native == std::endian::big)
            Word = std::byteswap(Word);
        return Word >> (BitPosition & 7);
    }
    return PeekIntroBitsNearEnd(Bytes, BitPosition);
}

// The block symbols of a band, read from a reader's position with the next
// bits kept in a 64-bit window: it is refilled from the bytes only when it
// may hold less than a longest code, not for every symbol, and as a local
// it lives in registers. Reads past the end give zero bits and advance, as
// the reader's do. Hand the position back with Commit.
class FIntroSymbolCursor
{
public:
    explicit FIntroSymbolCursor(const FIntroBitReader& Reader)
        : Data(Reader.Bytes())
        , BitPosition(Reader.Position())
    {
        Refill();
    }

    uint64_t Position() const { return BitPosition; }

    // One block symbol; a value of 256 or more is returned as it is.
    uint32_t ReadSymbol(const FIntroCodebook& Codebook)
    {
        if (BitPosition > RefillAt) [[unlikely]]
            Refill();
        const uint16_t Entry = Codebook.Fast[Window & ((1u << FIntroCodebook::FastBits) - 1)];
        if (Entry != 0) [[likely]]
        {
            const uint32_t Length = Entry >> 10;
            Window >>= Length;
            BitPosition += Length;
            return Entry & 0x3FF;
        }
        if (Codebook.RowCount == 0)
            return 256;
        const uint64_t Start = BitPosition;
        const uint32_t Symbol = FIntroBitReader::DecodeLongSymbol(Codebook, Window, BitPosition);
        Window >>= BitPosition - Start;
        return Symbol;
    }

    void Commit(FIntroBitReader& Reader) const { Reader.SkipBits(BitPosition - Reader.Position()); }

private:
    // A window holds at least 57 bits and a code at most 30, so it serves
    // until 27 bits past its start.
    static constexpr uint64_t WindowReach = 57 - 30;

    void Refill()
    {
        Window = PeekIntroBits(Data, BitPosition);
        RefillAt = BitPosition + WindowReach;
    }

    std::span<const uint8_t> Data;
    uint64_t BitPosition = 0;
    uint64_t Window = 0;
    uint64_t RefillAt = 0;
};
