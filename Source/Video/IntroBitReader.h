#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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
    // Codes of up to FastBits bits looked up at once. 13 bits hold every
    // code of the stored codebooks, so only custom ones ever take the slow
    // way, whose branch would otherwise be mispredicted on busy pictures.
    // An entry holds the code's length in bits 0-5 (0 where the code is
    // longer) and its symbol in bits 6-15; when the code after it also fits
    // in the FastBits, the length of both in bits 16-21 and the second symbol
    // in bits 22-31, so that two symbols cost one look-up.
    static constexpr uint32_t FastBits = 13;
    static constexpr uint32_t FastMask = (1u << FastBits) - 1;
    std::array<uint32_t, 1u << FastBits> Fast{};

    static FIntroCodebook FromWidths(uint32_t RowCount, std::span<const uint8_t> Widths);
    // One of the stored codebooks (IntroTables::BlockCodebooks), built once:
    // its table costs more to fill than a small band costs to decode.
    static const FIntroCodebook& Stored(uint32_t Index);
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
        {
            return 256;
        }
        const uint64_t Bits = Peek64();
        const uint32_t Entry = Codebook.Fast[Bits & FIntroCodebook::FastMask];
        if ((Entry & 63) != 0) [[likely]]
        {
            BitPosition += Entry & 63;
            return (Entry >> 6) & 0x3FF;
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
        const uint32_t Reversed16 =
            (static_cast<uint32_t>(ByteReversal[Value & 0xFF]) << 8) | ByteReversal[(Value >> 8) & 0xFF];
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
    {
        Word = (Word << 8) | Bytes[Index];
    }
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
        {
            Word = std::byteswap(Word);
        }
        return Word >> (BitPosition & 7);
    }
    return PeekIntroBitsNearEnd(Bytes, BitPosition);
}
