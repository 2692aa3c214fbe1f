#pragma once

#include "Video/IntroBitReader.h"
#include "Video/RunValueMap.h"

#include <cstdint>
#include <cstring>
#include <span>

// The steps of a band's blocks: a run and a value, or the end of a block.
// Symbols come out of a 64-bit window refilled without a branch (at least 56
// bits after every refill), so that a whole escape, four codes, takes two
// look-ups of the codebook's table and no test of the window's fill. Within
// eight bytes of the end, and for any code the table does not hold, one step
// is read symbol by symbol instead, with the same result.
class FIntroBlockReader
{
public:
    enum class EStep : uint8_t
    {
        Coefficient,
        EndOfBlock,
        BadSymbol, // a symbol outside the map, or one that ends past the bytes
    };

    FIntroBlockReader(std::span<const uint8_t> Bytes, uint64_t BitPosition, const FIntroCodebook& Codebook,
                      const FRunValueMap& Map)
        : Data(Bytes.data()), Size(Bytes.size()), Codebook(Codebook), Map(Map),
          // An escape that is also the end of a block ends it.
          Escape(Map.EscapeSymbol != Map.EndOfBlockSymbol ? Map.EscapeSymbol : NoSymbol)
    {
        Seek(BitPosition);
    }

    uint64_t Position() const { return NextByte * 8 - Count; }

    // Inlined whole, so that the window stays in registers.
    [[gnu::always_inline]] EStep Next(int32_t& Run, int32_t& Value)
    {
        if (NextByte + 8 > Size) [[unlikely]]
        {
            return NextSlowly(Run, Value);
        }
        Refill();
        constexpr uint32_t Mask = FIntroCodebook::FastMask;
        const uint32_t Entry = Codebook.Fast[Window & Mask];
        // What follows an escape and its run, looked up where the last one
        // began at the same time: the guess is right on busy pictures.
        const uint32_t Guessed = Codebook.Fast[(Window >> Guess) & Mask];
        const uint32_t Symbol = (Entry >> 6) & 0x3FF;
        if (Symbol == Escape)
        {
            const uint32_t PairLength = (Entry >> 16) & 63;
            const uint32_t RunSymbol = Entry >> 22;
            if (PairLength == 0 || RunSymbol >= 256)
            {
                return NextSlowly(Run, Value);
            }
            const uint32_t Tail = PairLength == Guess ? Guessed : Codebook.Fast[(Window >> PairLength) & Mask];
            Guess = PairLength;
            const uint32_t TailLength = (Tail >> 16) & 63;
            // Both symbols of the tail below 256: bits 14-15 and 30-31 clear.
            if (TailLength == 0 || (Tail & 0xC000C000u) != 0)
            {
                return NextSlowly(Run, Value);
            }
            Take(PairLength + TailLength);
            Run = static_cast<int32_t>(RunSymbol) + 1;
            Value = EscapedValue((Tail >> 6) & 0x3FF, Tail >> 22);
            return EStep::Coefficient;
        }
        const uint32_t Length = Entry & 63;
        if (Length == 0 || Symbol >= 256)
        {
            return NextSlowly(Run, Value);
        }
        Take(Length);
        if (Symbol == Map.EndOfBlockSymbol)
        {
            return EStep::EndOfBlock;
        }
        Run = Map.Runs[Symbol];
        Value = Map.Values[Symbol];
        return EStep::Coefficient;
    }

    // An odd code is the positive value (Code >> 1) + 1, an even one the
    // negative -(Code >> 1), here without a branch: the sign is as good as
    // random in a busy picture and a branch on it would often be mispredicted.
    static int32_t EscapedValue(uint32_t LowSymbol, uint32_t HighSymbol)
    {
        const int32_t Code = static_cast<int32_t>(LowSymbol | (HighSymbol << 6));
        return ((Code >> 1) ^ ((Code & 1) - 1)) + 1;
    }

private:
    static constexpr uint32_t NoSymbol = 0xFFFF;

    // The window's bit i is the bit at Position() + i. Bits above Count are
    // zero or already the right ones, so or-ing the next eight bytes over
    // them changes nothing there.
    [[gnu::always_inline]] void Refill()
    {
        uint64_t Word;
        std::memcpy(&Word, Data + NextByte, 8);
        if constexpr (std::endian::native == std::endian::big)
        {
            Word = std::byteswap(Word);
        }
        Window |= Word << Count;
        NextByte += (63 - Count) >> 3;
        Count |= 56;
    }

    [[gnu::always_inline]] void Take(uint32_t Length)
    {
        Window >>= Length;
        Count -= Length;
    }

    // Near the end the window stays empty and NextByte past the last full
    // eight bytes, so that every step takes the slow way.
    void Seek(uint64_t BitPosition)
    {
        Window = 0;
        if ((BitPosition >> 3) + 8 <= Size)
        {
            NextByte = BitPosition >> 3;
            Count = 0;
            Refill();
            Take(static_cast<uint32_t>(BitPosition & 7));
            return;
        }
        NextByte = (BitPosition + 7) >> 3;
        Count = static_cast<uint32_t>(NextByte * 8 - BitPosition);
    }

    struct FSlowStep
    {
        EStep Step = EStep::BadSymbol;
        int32_t Run = 0;
        int32_t Value = 0;
        uint64_t Position = 0;
    };

    // One step a symbol at a time; it takes no pointer to the reader, which
    // would make its window live in memory.
    static FSlowStep ReadStepSlowly(std::span<const uint8_t> Bytes, uint64_t BitPosition,
                                    const FIntroCodebook& Codebook, const FRunValueMap& Map);

    EStep NextSlowly(int32_t& Run, int32_t& Value)
    {
        const FSlowStep Slow = ReadStepSlowly({Data, Size}, Position(), Codebook, Map);
        Seek(Slow.Position);
        Run = Slow.Run;
        Value = Slow.Value;
        return Slow.Step;
    }

    const uint8_t* Data;
    uint64_t Size;
    const FIntroCodebook& Codebook;
    const FRunValueMap& Map;
    uint32_t Escape;
    uint64_t NextByte = 0;
    uint64_t Window = 0;
    uint32_t Count = 0;
    uint32_t Guess = 0;
};
