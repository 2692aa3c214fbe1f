#include "Resources/Gaf/Lzss.h"

#include "Core/Fnv1aHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;

FBytes BytesOf(std::string_view Text)
{
    return {Text.begin(), Text.end()};
}

// One item of a packed stream, read back to check the packer's choices.
struct FItem
{
    bool bLiteral = false;
    uint8_t Byte = 0;
    uint32_t Position = 0;
    uint32_t Length = 0;
};

std::vector<FItem> ReadItems(const FBytes& Packed)
{
    std::vector<FItem> Items;
    size_t In = 0;
    while (In < Packed.size())
    {
        const uint8_t Flags = Packed[In++];
        for (int Bit = 0; Bit < 8 && In < Packed.size(); ++Bit)
        {
            if ((Flags >> Bit) & 1)
            {
                Items.push_back({true, Packed[In++]});
                continue;
            }
            const uint32_t Low = Packed[In];
            const uint32_t High = Packed[In + 1];
            In += 2;
            Items.push_back({false, 0, Low | ((High & 0xF0) << 4), (High & 0x0F) + 3});
        }
    }
    return Items;
}

uint32_t RingPositionOf(size_t OutputIndex)
{
    return static_cast<uint32_t>((OutputIndex + 4078) % 4096);
}

// Deterministic bytes that look like game data: runs, repeats and noise.
FBytes MixedBytes(size_t Size, uint32_t Seed)
{
    FBytes Bytes;
    uint32_t State = Seed;
    auto Next = [&State]
    {
        State = State * 1664525u + 1013904223u;
        return State >> 24;
    };
    while (Bytes.size() < Size)
    {
        const uint32_t Kind = Next() % 3;
        const size_t Length = 1 + Next() % 40;
        if (Kind == 0)
        {
            Bytes.insert(Bytes.end(), Length, static_cast<uint8_t>(Next()));
        }
        else if (Kind == 1 && Bytes.size() > 64)
        {
            const size_t From = Bytes.size() - 1 - Next() % 64;
            for (size_t Index = 0; Index < Length; ++Index)
            {
                Bytes.push_back(Bytes[From + Index]);
            }
        }
        else
        {
            for (size_t Index = 0; Index < Length; ++Index)
            {
                Bytes.push_back(static_cast<uint8_t>(Next()));
            }
        }
    }
    Bytes.resize(Size);
    return Bytes;
}
} // namespace

TEST(LzssEncode, Goldens)
{
    struct FCase
    {
        const char* Name;
        FBytes Input;
        FBytes Packed;
    };
    const std::vector<FCase> Cases = {
        {"empty", {}, {}},
        // A literal, then one reference of 18 to the first byte's ring spot
        // (0 - 18 mod 4096 = 0xFEE), then a literal: all in one group.
        {"twenty equal bytes", FBytes(20, 'A'), {0x05, 'A', 0xEE, 0xFF, 'A'}},
        {"three literals", BytesOf("ABC"), {0x07, 'A', 'B', 'C'}},
        {"nine literals open a second group",
         BytesOf("ABCDEFGHI"),
         {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0x01, 'I'}},
        // "abc" at 4 refers to 0; at 8 the nearer "abc" at 4 matches all that
        // is left and ends the search.
        {"a full match ends the search",
         BytesOf("abcXabcYabc"),
         {0x2F, 'a', 'b', 'c', 'X', 0xEE, 0xF0, 'Y', 0xF2, 0xF0}},
        // At 8 both 0 and 4 match three of four bytes: the nearer one, found
        // first, is kept.
        {"ties keep the nearer match",
         BytesOf("abcXabcYabcZ"),
         {0xAF, 'a', 'b', 'c', 'X', 0xEE, 0xF0, 'Y', 0xF2, 0xF0, 'Z'}},
        // Two bytes left can never be a reference.
        {"short tail stays literal", BytesOf("abab"), {0x0F, 'a', 'b', 'a', 'b'}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(LzssEncode(Case.Input), Case.Packed);
        const auto Decoded = LzssDecode(Case.Packed, Case.Input.size());
        ASSERT_TRUE(Decoded);
        EXPECT_EQ(*Decoded, Case.Input);
    }
}

// The packed bytes of inputs from a few bytes to beyond the hash table's
// size, many of whose three-byte keys share a hash: stored files depend on
// them byte for byte, however the packer finds its matches.
TEST(LzssEncode, PackedBytesStayTheSame)
{
    struct FCase
    {
        size_t Size;
        uint32_t Seed;
        uint64_t PackedHash;
    };
    const std::vector<FCase> Cases = {
        {40, 1, 0x607F9D2A7D34F5FEull},   {700, 2, 0xC9E3B321E687E851ull},  {4095, 3, 0xA57D416295DA5D3Dull},
        {4096, 4, 0x293C38EC5CA53218ull}, {9000, 5, 0x1090159EC6D5A369ull}, {70000, 6, 0xB856EF472982C63Dull},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Size);
        const FBytes Input = MixedBytes(Case.Size, Case.Seed);
        const FBytes Packed = LzssEncode(Input);
        const std::string_view Text(reinterpret_cast<const char*>(Packed.data()), Packed.size());
        EXPECT_EQ(Fnv1a64(Text), Case.PackedHash);
        EXPECT_EQ(LzssDecode(Packed, Input.size()), Input);
    }
}

TEST(LzssEncode, SearchStopsAfter128ChainSteps)
{
    // "abcd", then copies of "abcZ", a byte seen nowhere else, then "abcd"
    // again: the four-byte match at 0 lies behind one chain step per copy.
    for (const int Copies : {127, 128})
    {
        SCOPED_TRACE(Copies);
        std::string Text = "abcd";
        for (int Copy = 0; Copy < Copies; ++Copy)
        {
            Text += "abcZ";
        }
        Text += "#abcd";
        const FBytes Input = BytesOf(Text);
        const FBytes Packed = LzssEncode(Input);
        const auto Items = ReadItems(Packed);
        ASSERT_GE(Items.size(), 2u);
        if (Copies == 127)
        {
            const FItem& Last = Items.back();
            EXPECT_FALSE(Last.bLiteral);
            EXPECT_EQ(Last.Position, RingPositionOf(0));
            EXPECT_EQ(Last.Length, 4u);
        }
        else
        {
            const FItem& Reference = Items[Items.size() - 2];
            EXPECT_FALSE(Reference.bLiteral);
            EXPECT_EQ(Reference.Position, RingPositionOf(Input.size() - 9));
            EXPECT_EQ(Reference.Length, 3u);
            EXPECT_TRUE(Items.back().bLiteral);
            EXPECT_EQ(Items.back().Byte, 'd');
        }
        EXPECT_EQ(LzssDecode(Packed, Input.size()), Input);
    }
}

TEST(LzssEncode, ReachesBackAtMost4078Bytes)
{
    for (const size_t Distance : {4078u, 4079u})
    {
        SCOPED_TRACE(Distance);
        FBytes Input = BytesOf("XYZ");
        Input.resize(Distance, 0);
        Input.insert(Input.end(), {'X', 'Y', 'Z'});
        const FBytes Packed = LzssEncode(Input);
        const auto Items = ReadItems(Packed);
        ASSERT_GE(Items.size(), 3u);
        if (Distance == 4078)
        {
            EXPECT_FALSE(Items.back().bLiteral);
            EXPECT_EQ(Items.back().Position, RingPositionOf(0));
            EXPECT_EQ(Items.back().Length, 3u);
        }
        else
        {
            for (size_t Index = Items.size() - 3; Index < Items.size(); ++Index)
            {
                EXPECT_TRUE(Items[Index].bLiteral);
            }
        }
        EXPECT_EQ(LzssDecode(Packed, Input.size()), Input);
    }
}

TEST(LzssEncode, MatchesStopAtEighteenBytes)
{
    const FBytes Input(1000, 0x11);
    const auto Items = ReadItems(LzssEncode(Input));
    for (size_t Index = 1; Index + 1 < Items.size(); ++Index)
    {
        EXPECT_FALSE(Items[Index].bLiteral);
        EXPECT_EQ(Items[Index].Length, 18u);
    }
}

TEST(LzssRoundTrip, RestoresEveryInput)
{
    std::vector<std::pair<const char*, FBytes>> Cases = {
        {"one byte", {0x42}},
        {"two bytes", {0x00, 0xFF}},
        {"all byte values", {}},
        {"long zero run", FBytes(100000, 0)},
        {"blanks like the preset ring", FBytes(5000, 0x20)},
        {"game-like mixture", MixedBytes(300000, 7)},
        {"pattern longer than the window", {}},
    };
    for (int Value = 0; Value < 256; ++Value)
    {
        Cases[2].second.push_back(static_cast<uint8_t>(Value));
    }
    const FBytes Block = MixedBytes(5000, 3);
    for (int Copy = 0; Copy < 4; ++Copy)
    {
        Cases[6].second.insert(Cases[6].second.end(), Block.begin(), Block.end());
    }
    for (const auto& [Name, Input] : Cases)
    {
        SCOPED_TRACE(Name);
        const FBytes Packed = LzssEncode(Input);
        EXPECT_LE(Packed.size(), Input.size() + (Input.size() + 7) / 8);
        const auto Decoded = LzssDecode(Packed, Input.size());
        ASSERT_TRUE(Decoded);
        EXPECT_EQ(*Decoded, Input);
    }
}

TEST(LzssDecode, ReferencesIntoThePresetRing)
{
    struct FCase
    {
        const char* Name;
        FBytes Packed;
        FBytes Expected;
    };
    const std::vector<FCase> Cases = {
        {"blanks at position 0", {0x00, 0x00, 0x00}, {0x20, 0x20, 0x20}},
        {"zeros at 4078", {0x00, 0xEE, 0xF0}, {0, 0, 0}},
        {"wraps from 4094 to 0", {0x00, 0xFE, 0xF1}, {0, 0, 0x20, 0x20}},
        // Output 0 lands on 4078 before the second byte is read from there.
        {"runs into its own writing", {0x00, 0xED, 0xF0}, {0x20, 0x20, 0x20}},
        // A reference repeats its own output as it writes it.
        {"overlapping its own output", {0x01, 'A', 0xEE, 0xF2}, FBytes(6, 'A')},
        // Output 0 and 1 are written first, then the reference reaches back
        // to output 0 at ring position 4078 and into nothing written yet.
        {"after some output", {0x03, 'p', 'q', 0xEE, 0xF1}, {'p', 'q', 'p', 'q', 'p', 'q'}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(LzssDecode(Case.Packed, Case.Expected.size()), Case.Expected);
    }
}

TEST(LzssDecode, EndOfInputAndOfOutput)
{
    const FBytes Twenty{0x05, 'A', 0xEE, 0xFF, 'A'};
    // Data that ends before the size is reached fails.
    EXPECT_FALSE(LzssDecode(FBytes(Twenty.begin(), Twenty.end() - 1), 20));
    EXPECT_FALSE(LzssDecode(FBytes(Twenty.begin(), Twenty.end() - 2), 20));
    EXPECT_FALSE(LzssDecode(Twenty, 21));
    // A flag byte with nothing after it is not enough either.
    EXPECT_FALSE(LzssDecode(FBytes{0xFF}, 1));
    // Data after the output is full is ignored.
    FBytes Longer = Twenty;
    Longer.insert(Longer.end(), {0x99, 0x98, 0x97});
    EXPECT_EQ(LzssDecode(Longer, 20), FBytes(20, 'A'));
    // A reference that would overshoot is cut at the size.
    EXPECT_EQ(LzssDecode(FBytes{0x05, 'A', 0xEE, 0xFF}, 10), FBytes(10, 'A'));
    // Size 0 needs no input at all.
    EXPECT_EQ(LzssDecode(FBytes{}, 0), FBytes{});
    EXPECT_EQ(LzssDecode(Twenty, 0), FBytes{});
}

TEST(LzssDecode, RefusesSizesTheInputCannotReach)
{
    // One flag byte and eight references of 18: 17 bytes give 144 at most.
    FBytes Densest{0x00};
    for (int Item = 0; Item < 8; ++Item)
    {
        Densest.insert(Densest.end(), {0x00, 0x0F});
    }
    ASSERT_EQ(Densest.size(), 17u);
    EXPECT_EQ(LzssDecode(Densest, 144), FBytes(144, 0x20));
    EXPECT_FALSE(LzssDecode(Densest, 145));
    // A claimed size of petabytes is refused before anything is reserved.
    EXPECT_FALSE(LzssDecode(Densest, uint64_t{1} << 50));
    EXPECT_FALSE(LzssDecode(FBytes{}, 1));
    EXPECT_FALSE(LzssDecode(FBytes{}, ~uint64_t{0}));
}
