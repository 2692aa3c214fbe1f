#include "Resources/Gaf/Lzss.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace
{
constexpr uint32_t RingSize = 4096;
constexpr uint32_t RingMask = RingSize - 1;
// Output byte x lands at ring position (x + FirstWritePosition) mod 4096.
constexpr uint32_t FirstWritePosition = RingSize - 18;
constexpr uint32_t MinMatch = 3;
constexpr uint32_t MaxMatch = 18;

constexpr uint32_t HashBits = 15;
constexpr int32_t SearchBudget = 128;
constexpr size_t MaxDistance = FirstWritePosition;
// Below this many positions, sorting the positions by hash links them faster
// than filling a head for every hash value (128 KB) would.
constexpr size_t SortedLinksBelow = 4096;

// A group is one flag byte and eight items of at most two bytes each, and no
// item yields more than MaxMatch bytes.
uint64_t MostOutputFrom(uint64_t PackedSize)
{
    return (PackedSize + 16) / 17 * (8 * MaxMatch);
}

// What the ring holds at a position nothing has been written to yet.
uint8_t InitialRingByte(uint32_t Position)
{
    return Position < FirstWritePosition ? 0x20 : 0;
}

// Copies one reference. Instead of keeping the ring, the decoder reads the
// output itself: the ring byte at a position is the output byte written a
// fixed distance back, or the ring's initial byte before any was written.
size_t CopyReference(uint8_t* Out, size_t OutPos, size_t OutEnd, uint32_t RingPosition, uint32_t Length)
{
    const uint32_t WritePosition = static_cast<uint32_t>((OutPos + FirstWritePosition) & RingMask);
    const size_t Distance = ((WritePosition - RingPosition - 1) & RingMask) + 1;
    const size_t End = std::min(OutEnd, OutPos + Length);
    if (OutPos >= Distance)
    {
        // The whole copy comes from the output. A nearer source than the
        // length repeats bytes just written, so it goes byte by byte.
        const uint8_t* From = Out + OutPos - Distance;
        if (Distance >= MaxMatch && OutEnd - OutPos >= MaxMatch)
        {
            // Bytes past the end of the copy are written over by the next items.
            std::memcpy(Out + OutPos, From, MaxMatch);
            return End;
        }
        for (uint8_t* To = Out + OutPos; To < Out + End; ++To, ++From)
        {
            *To = *From;
        }
        return End;
    }
    for (; OutPos < End; ++OutPos, ++RingPosition)
    {
        Out[OutPos] = OutPos >= Distance ? Out[OutPos - Distance] : InitialRingByte(RingPosition & RingMask);
    }
    return OutPos;
}

uint32_t HashAt(std::span<const uint8_t> In, size_t Position)
{
    const uint32_t Key = In[Position] | (In[Position + 1] << 8) | (In[Position + 2] << 16);
    return (Key * 0x9E3779B1u) >> 17;
}

// For every position with three bytes left, the nearest earlier position
// whose three bytes hash alike; -1 where there is none. A position's matches
// are searched along these links, nearest first.
std::vector<int32_t> LinkAlikePositions(std::span<const uint8_t> In)
{
    std::vector<int32_t> Previous(In.size(), -1);
    if (In.size() < MinMatch)
    {
        return Previous;
    }
    const size_t Count = In.size() - (MinMatch - 1);
    if (Count >= SortedLinksBelow)
    {
        std::vector<int32_t> Latest(size_t{1} << HashBits, -1);
        for (size_t Position = 0; Position < Count; ++Position)
        {
            int32_t& Head = Latest[HashAt(In, Position)];
            Previous[Position] = Head;
            Head = static_cast<int32_t>(Position);
        }
        return Previous;
    }
    // Hash above position: sorted, equal hashes sit together in position order.
    std::vector<uint64_t> Keys(Count);
    for (size_t Position = 0; Position < Count; ++Position)
    {
        Keys[Position] = uint64_t{HashAt(In, Position)} << 32 | Position;
    }
    std::sort(Keys.begin(), Keys.end());
    for (size_t Index = 1; Index < Count; ++Index)
    {
        if (Keys[Index] >> 32 == Keys[Index - 1] >> 32)
        {
            Previous[static_cast<uint32_t>(Keys[Index])] = static_cast<int32_t>(static_cast<uint32_t>(Keys[Index - 1]));
        }
    }
    return Previous;
}

// Every position before the one being packed is a candidate, so the links
// are made once, up front.
struct FMatchFinder
{
    std::span<const uint8_t> In;
    std::vector<int32_t> Chain;

    explicit FMatchFinder(std::span<const uint8_t> Input) : In(Input), Chain(LinkAlikePositions(Input)) {}

    uint32_t MatchLength(size_t Candidate, size_t Current, uint32_t Limit) const
    {
        uint32_t Length = 0;
        if constexpr (std::endian::native == std::endian::little)
        {
            // Eight bytes at a time; the first that differs is the lowest set
            // byte of their difference. Current + Limit never passes the end.
            for (; Length + 8 <= Limit; Length += 8)
            {
                uint64_t Earlier = 0;
                uint64_t Here = 0;
                std::memcpy(&Earlier, In.data() + Candidate + Length, 8);
                std::memcpy(&Here, In.data() + Current + Length, 8);
                if (Earlier != Here)
                {
                    return Length + static_cast<uint32_t>(std::countr_zero(Earlier ^ Here) / 8);
                }
            }
        }
        while (Length < Limit && In[Candidate + Length] == In[Current + Length])
        {
            ++Length;
        }
        return Length;
    }

    // The longest match; on equal lengths the nearer candidate, found first.
    std::pair<uint32_t, size_t> FindLongest(size_t Current, uint32_t Limit) const
    {
        uint32_t BestLength = 0;
        size_t BestCandidate = 0;
        int32_t Candidate = Chain[Current];
        for (int32_t Budget = SearchBudget; Candidate >= 0 && Current - Candidate <= MaxDistance && Budget > 0;
             --Budget)
        {
            // A candidate that differs at the best length so far cannot be
            // longer: most are turned away by that one byte.
            if (In[static_cast<size_t>(Candidate) + BestLength] != In[Current + BestLength])
            {
                Candidate = Chain[static_cast<size_t>(Candidate)];
                continue;
            }
            const uint32_t Length = MatchLength(static_cast<size_t>(Candidate), Current, Limit);
            if (Length > BestLength)
            {
                BestLength = Length;
                BestCandidate = static_cast<size_t>(Candidate);
                if (Length == Limit)
                {
                    break;
                }
            }
            Candidate = Chain[static_cast<size_t>(Candidate)];
        }
        return {BestLength, BestCandidate};
    }
};
} // namespace

std::optional<std::vector<uint8_t>> LzssDecode(std::span<const uint8_t> Packed, uint64_t UnpackedSize)
{
    if (UnpackedSize == 0)
    {
        return std::vector<uint8_t>{};
    }
    if (UnpackedSize > MostOutputFrom(Packed.size()))
    {
        return std::nullopt;
    }

    std::vector<uint8_t> Output(static_cast<size_t>(UnpackedSize));
    uint8_t* Out = Output.data();
    const size_t OutEnd = Output.size();
    size_t OutPos = 0;
    size_t InPos = 0;
    uint32_t Flags = 0;
    int BitsLeft = 0;
    while (OutPos < OutEnd)
    {
        if (BitsLeft == 0)
        {
            if (InPos >= Packed.size())
            {
                break;
            }
            Flags = Packed[InPos++];
            BitsLeft = 8;
        }
        const bool bLiteral = (Flags & 1) != 0;
        Flags >>= 1;
        --BitsLeft;
        if (bLiteral)
        {
            if (InPos >= Packed.size())
            {
                break;
            }
            Out[OutPos++] = Packed[InPos++];
            continue;
        }
        if (Packed.size() - InPos < 2)
        {
            break;
        }
        const uint32_t Low = Packed[InPos];
        const uint32_t High = Packed[InPos + 1];
        InPos += 2;
        OutPos = CopyReference(Out, OutPos, OutEnd, Low | ((High & 0xF0) << 4), (High & 0x0F) + MinMatch);
    }
    if (OutPos != OutEnd)
    {
        return std::nullopt;
    }
    return Output;
}

std::vector<uint8_t> LzssEncode(std::span<const uint8_t> In)
{
    std::vector<uint8_t> Out;
    if (In.empty())
    {
        return Out;
    }
    Out.reserve(In.size() / 2 + 8);
    FMatchFinder Finder(In);

    size_t FlagPos = 0;
    uint32_t ItemInGroup = 8;
    size_t Current = 0;
    while (Current < In.size())
    {
        if (ItemInGroup == 8)
        {
            FlagPos = Out.size();
            Out.push_back(0);
            ItemInGroup = 0;
        }
        const uint32_t Limit = static_cast<uint32_t>(std::min<size_t>(MaxMatch, In.size() - Current));
        const auto [Length, Candidate] =
            Limit >= MinMatch ? Finder.FindLongest(Current, Limit) : std::pair<uint32_t, size_t>{0, 0};
        if (Length >= MinMatch)
        {
            const uint32_t RingPosition = static_cast<uint32_t>((Candidate + FirstWritePosition) & RingMask);
            Out.push_back(static_cast<uint8_t>(RingPosition & 0xFF));
            Out.push_back(static_cast<uint8_t>(((RingPosition >> 4) & 0xF0) | (Length - MinMatch)));
            Current += Length;
        }
        else
        {
            Out[FlagPos] |= static_cast<uint8_t>(1u << ItemInGroup);
            Out.push_back(In[Current]);
            ++Current;
        }
        ++ItemInGroup;
    }
    return Out;
}
