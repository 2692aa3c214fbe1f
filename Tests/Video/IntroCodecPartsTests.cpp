#include "Support/IntroEncoder.h"
#include "Video/IntroBitReader.h"
#include "Video/IntroBlockReader.h"
#include "Video/IntroTables.h"
#include "Video/IntroTransform.h"
#include "Video/RunValueMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace
{
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> Values)
{
    return Values;
}

FIntroCodebook StoredCodebook(uint32_t Index)
{
    const auto& Rows = IntroTables::BlockCodebooks[Index];
    return FIntroCodebook::FromWidths(Rows.RowCount, Rows.Widths);
}
} // namespace

TEST(IntroBitReader, FieldsStartAtTheLeastSignificantBit)
{
    const auto Data = Bytes({0xB5, 0x3C}); // 1011 0101, 0011 1100
    FIntroBitReader Reader(Data);
    EXPECT_EQ(Reader.ReadBits(1), 1u);
    EXPECT_EQ(Reader.ReadBits(3), 0b010u);
    EXPECT_EQ(Reader.ReadBits(8), 0xCBu); // 1011 from the first byte, then 1100 from the second
    EXPECT_EQ(Reader.Position(), 12u);
    Reader.Align();
    EXPECT_EQ(Reader.Position(), 16u);
    Reader.Align();
    EXPECT_EQ(Reader.Position(), 16u);
}

TEST(IntroBitReader, ReadingPastTheEndGivesZerosAndAdvances)
{
    const auto Data = Bytes({0xFF});
    FIntroBitReader Reader(Data);
    EXPECT_EQ(Reader.ReadBits(12), 0xFFu);
    EXPECT_TRUE(Reader.IsPastEnd());
    EXPECT_EQ(Reader.ReadBits(32), 0u);
    EXPECT_EQ(Reader.Position(), 44u);
}

TEST(IntroBitReader, WideReadsAcrossManyBytes)
{
    const auto Data = Bytes({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10});
    FIntroBitReader Reader(Data);
    Reader.SkipBits(4);
    EXPECT_EQ(Reader.ReadBits(32), 0x96745230u);
    EXPECT_EQ(Reader.ReadBits(32), 0x0EFCDAB8u);
}

TEST(IntroBitReader, SkipExtensionStopsAtAZeroLengthAndAtTheEnd)
{
    const auto Data = Bytes({2, 0xAA, 0xBB, 1, 0xCC, 0, 0x7E});
    FIntroBitReader Reader(Data);
    Reader.SkipExtension();
    EXPECT_EQ(Reader.Position(), 48u);
    EXPECT_EQ(Reader.ReadBits(8), 0x7Eu);

    const auto Short = Bytes({200, 1});
    FIntroBitReader Truncated(Short);
    Truncated.SkipExtension(); // 200 bytes announced, 1 present: stop at the end, then read zero
    EXPECT_EQ(Truncated.Position(), 24u);
}

TEST(IntroBitReader, CodebookDescriptors)
{
    // Selector 3: stored descriptor 3.
    const auto Stored = Bytes({0x03});
    FIntroBitReader StoredReader(Stored);
    const auto Three = StoredReader.ReadCodebookDescriptor();
    ASSERT_TRUE(Three);
    EXPECT_EQ(Three->RowCount, 13u);
    EXPECT_EQ(Three->Widths[5], 6u);
    // Every stored selector gives the codebook its rows build, table and all.
    for (uint8_t Selector = 0; Selector < 7; ++Selector)
    {
        SCOPED_TRACE(static_cast<int>(Selector));
        const auto Selected = Bytes({Selector});
        FIntroBitReader Reader(Selected);
        const auto Book = Reader.ReadCodebookDescriptor();
        ASSERT_TRUE(Book);
        const FIntroCodebook Built = StoredCodebook(Selector);
        EXPECT_EQ(Book->RowCount, Built.RowCount);
        EXPECT_EQ(Book->Widths, Built.Widths);
        EXPECT_EQ(Book->RowStarts, Built.RowStarts);
        EXPECT_TRUE(Book->Fast == Built.Fast);
    }

    // Selector 7, two rows of widths 2 and 9.
    const auto Custom = Bytes({0x17, 0x49, 0x00}); // 111, 2 rows, widths 2 and 9
    FIntroBitReader CustomReader(Custom);
    const auto Rows = CustomReader.ReadCodebookDescriptor();
    ASSERT_TRUE(Rows);
    EXPECT_EQ(Rows->RowCount, 2u);
    EXPECT_EQ(Rows->Widths[0], 2u);
    EXPECT_EQ(Rows->Widths[1], 9u);
    EXPECT_EQ(Rows->RowStarts[1], 4u);

    const auto Empty = Bytes({0x07});
    FIntroBitReader EmptyReader(Empty);
    const auto Bad = EmptyReader.ReadCodebookDescriptor();
    ASSERT_FALSE(Bad);
    EXPECT_EQ(Bad.error(), "bad codebook");
}

struct FSymbolCase
{
    std::vector<uint8_t> Bits;
    uint32_t Symbol;
    uint64_t Length;
};

TEST(IntroBitReader, BlockSymbolsOfTheDefaultCodebook)
{
    // Rows of widths 3, 4, 4, 5, 5, 5, 6, 5, 5 start at 0, 8, 24, 40, 72, 104, 136, 200, 232.
    const FIntroCodebook Codebook = StoredCodebook(IntroTables::DefaultBlockCodebook);
    const std::vector<FSymbolCase> Cases = {
        {{0x0A}, 5, 4},          // stop bit, then 101 most significant first
        {{0x31}, 11, 6},         // 1 0, then 0011
        {{0xFF, 0x1F}, 263, 13}, // eight prefix bits without a stop, then 11111: beyond 255
        {{0x7F, 0x00}, 200, 13}, // row 7: seven 1s, a stop, then 00000
    };
    for (const FSymbolCase& Case : Cases)
    {
        FIntroBitReader Reader(Case.Bits);
        EXPECT_EQ(Reader.ReadBlockSymbol(Codebook), Case.Symbol);
        EXPECT_EQ(Reader.Position(), Case.Length);
    }
}

TEST(IntroTables, RunValueMapsMatchTheirKnownSymbols)
{
    const FRunValueMap Map0 = BuildRunValueMap(0);
    const std::array<std::pair<int, int>, 10> First = {
        {{1, 1}, {1, -1}, {0, 0}, {1, 2}, {1, -2}, {0, 0}, {1, 3}, {1, -3}, {2, 1}, {2, -1}}};
    for (uint32_t Symbol = 0; Symbol < First.size(); ++Symbol)
    {
        if (Symbol == 2 || Symbol == 5)
        {
            continue;
        }
        EXPECT_EQ(Map0.Runs[Symbol], First[Symbol].first) << Symbol;
        EXPECT_EQ(Map0.Values[Symbol], First[Symbol].second) << Symbol;
    }
    const std::array<std::pair<uint32_t, uint32_t>, 9> Special = {
        {{5, 2}, {0, 38}, {2, 11}, {0, 35}, {0, 34}, {2, 33}, {2, 13}, {2, 38}, {4, 11}}};
    for (uint32_t Index = 0; Index < IntroTables::RunValueMapCount; ++Index)
    {
        const FRunValueMap Map = BuildRunValueMap(Index);
        EXPECT_EQ(Map.EndOfBlockSymbol, Special[Index].first) << Index;
        EXPECT_EQ(Map.EscapeSymbol, Special[Index].second) << Index;
        for (uint32_t Symbol = 0; Symbol < 256; ++Symbol)
        {
            if (Symbol != Map.EndOfBlockSymbol && Symbol != Map.EscapeSymbol)
            {
                EXPECT_TRUE(Map.Runs[Symbol] >= 1 && Map.Values[Symbol] != 0) << Index << " " << Symbol;
            }
        }
    }
}

TEST(IntroTables, ListBuildingStopsAt256Entries)
{
    // Every run allows 255: run 1 alone fills the list, the rest never appear.
    std::array<uint8_t, 321> Description{};
    std::fill_n(Description.begin(), 65, 255);
    for (uint32_t Symbol = 0; Symbol < 256; ++Symbol)
    {
        Description[65 + Symbol] = static_cast<uint8_t>(Symbol);
    }
    const FRunValueMap Map = BuildRunValueMap(std::span<const uint8_t, 321>(Description));
    EXPECT_EQ(Map.EndOfBlockSymbol, 0u);
    EXPECT_EQ(Map.EscapeSymbol, 1u);
    EXPECT_EQ(Map.Runs[2], 1);
    EXPECT_EQ(Map.Values[2], -255);
    EXPECT_EQ(Map.Values[255], -2); // entries 2..255 hold (1, -255) .. (1, -2)
}

TEST(IntroTables, CorrectionsMoveTheSpecialSymbols)
{
    FRunValueMap Map = BuildRunValueMap(8);
    const auto Pair0 = std::make_pair(Map.Runs[0], Map.Values[0]);
    SwapRunValueSymbols(Map, 11, 0); // 11 is the escape of map 8
    EXPECT_EQ(Map.EscapeSymbol, 0u);
    EXPECT_EQ(std::make_pair(Map.Runs[11], Map.Values[11]), Pair0);
    SwapRunValueSymbols(Map, 4, 7); // 4 is the end of block
    EXPECT_EQ(Map.EndOfBlockSymbol, 7u);
}

TEST(IntroTables, QuantiserSteps)
{
    EXPECT_EQ(IntroTables::QuantiserStep(11, 13), 1);   // 143: below 256
    EXPECT_EQ(IntroTables::QuantiserStep(60, 127), 29); // 7620 >> 8
    EXPECT_EQ(IntroTables::QuantiserStep(1, 73), 1);
    EXPECT_EQ(IntroTables::Scan8x8[10], 32);
    EXPECT_EQ(IntroTables::Scan8x8[63], 63);
}

struct FTransformCase
{
    uint32_t Position;           // the only non-zero coefficient, value 8 (4 for 4x4)
    std::array<int16_t, 8> Row0; // the first row of the result
    bool bRowsEqual;             // every row equals the first
};

TEST(IntroTransform, SingleCoefficientBlocks8x8)
{
    // Worked by hand from the 8-point formulas; one coefficient in row 0 gives
    // a column pass that copies it down, so every row is the rounded row pass.
    const std::vector<FTransformCase> Cases = {
        {0, {4, 4, 4, 4, 4, 4, 4, 4}, true},     {1, {6, 5, 3, 1, -1, -2, -4, -6}, true},
        {2, {5, 2, -2, -5, -5, -2, 2, 5}, true}, {3, {3, 0, -4, -6, 7, 4, 0, -2}, true},
        {4, {4, -4, -4, 4, 4, -4, -4, 4}, true}, {5, {4, -4, -4, 4, -4, 4, 4, -4}, true},
        {6, {-2, 5, -5, 2, 2, -5, 5, -2}, true}, {7, {2, -5, 5, -2, 2, -5, 5, -2}, true},
    };
    for (const FTransformCase& Case : Cases)
    {
        std::array<int32_t, 64> Coefficients{};
        Coefficients[Case.Position] = 8;
        std::array<int16_t, 64> Out{};
        InverseTransformBlock(Coefficients.data(), Out.data(), 8);
        for (uint32_t Row = 0; Row < 8; ++Row)
        {
            for (uint32_t Column = 0; Column < 8; ++Column)
            {
                EXPECT_EQ(Out[Row * 8 + Column], Case.Row0[Column]) << Case.Position << " " << Row << " " << Column;
            }
        }
    }
}

TEST(IntroTransform, ColumnsComeFirst)
{
    // Coefficient 8 at row 3, column 0: the column pass gives 5, 0, -8, -13,
    // 13, 8, 0, -5 and each row then holds its rounded half.
    std::array<int32_t, 64> Coefficients{};
    Coefficients[24] = 8;
    std::array<int16_t, 64> Out{};
    InverseTransformBlock(Coefficients.data(), Out.data(), 8);
    const std::array<int16_t, 8> Expected = {3, 0, -4, -6, 7, 4, 0, -2};
    for (uint32_t Row = 0; Row < 8; ++Row)
    {
        for (uint32_t Column = 0; Column < 8; ++Column)
        {
            EXPECT_EQ(Out[Row * 8 + Column], Expected[Row]) << Row << " " << Column;
        }
    }
}

TEST(IntroTransform, SingleCoefficientBlocks4x4)
{
    const std::vector<std::pair<uint32_t, std::array<int16_t, 4>>> Cases = {
        {0, {2, 2, 2, 2}}, {1, {3, 1, -1, -2}}, {2, {2, -2, -2, 2}}, {3, {1, -2, 3, -1}}};
    for (const auto& [Position, Row0] : Cases)
    {
        std::array<int32_t, 16> Coefficients{};
        Coefficients[Position] = 4;
        std::array<int16_t, 4 * 6> Out{}; // pitch 6: the block must stay in its columns
        Out.fill(99);
        InverseTransformBlock4(Coefficients.data(), Out.data(), 6);
        for (uint32_t Row = 0; Row < 4; ++Row)
        {
            for (uint32_t Column = 0; Column < 4; ++Column)
            {
                EXPECT_EQ(Out[Row * 6 + Column], Row0[Column]) << Position;
            }
            EXPECT_EQ(Out[Row * 6 + 4], 99);
        }
    }
}

TEST(IntroTransform, DcOnlyBlockIsHalfTheDcRoundedUp)
{
    for (int32_t Dc : {-7, -1, 0, 1, 7, 255, -256})
    {
        std::array<int32_t, 64> Coefficients{};
        Coefficients[0] = Dc;
        std::array<int16_t, 64> Out{};
        InverseTransformBlock(Coefficients.data(), Out.data(), 8);
        for (int16_t Sample : Out)
        {
            EXPECT_EQ(Sample, (Dc + 1) >> 1) << Dc;
        }
    }
}

// Random blocks with coefficients below the 32-bit bound give, sample for
// sample, what the transform gives in 64-bit arithmetic.
TEST(IntroTransform, NarrowBlocksMatchTheWideArithmetic)
{
    std::mt19937 Random(7);
    for (int Block = 0; Block < 2000; ++Block)
    {
        // Mostly small values as in pictures, some near the bound.
        const int32_t Range = Block % 4 == 0 ? (1 << 20) - 1 : 4096;
        std::array<int32_t, 64> Coefficients{};
        for (int32_t& Coefficient : Coefficients)
        {
            Coefficient = static_cast<int32_t>(Random() % (2 * static_cast<uint32_t>(Range) + 1)) - Range;
        }
        // Pitch 11: the block must stay in its columns.
        std::array<int16_t, 8 * 11> Narrow{};
        std::array<int16_t, 8 * 11> Wide{};
        Narrow.fill(99);
        Wide.fill(99);
        InverseTransformBlock(Coefficients.data(), Narrow.data(), 11);
        IntroTransform::InverseTransformIn<8, int64_t>(Coefficients.data(), Wide.data(), 11);
        ASSERT_EQ(Narrow, Wide) << "8x8 block " << Block;
        Narrow.fill(99);
        Wide.fill(99);
        InverseTransformBlock4(Coefficients.data(), Narrow.data(), 11);
        IntroTransform::InverseTransformIn<4, int64_t>(Coefficients.data(), Wide.data(), 11);
        ASSERT_EQ(Narrow, Wide) << "4x4 block " << Block;
    }
}

namespace
{
// The codebook's code of Symbol as it appears in the stream.
void WriteSymbol(Fixture::FIntroBitWriter& Writer, const FIntroCodebook& Codebook, uint32_t Symbol)
{
    uint32_t Row = 0;
    while (Row + 1 < Codebook.RowCount && Symbol >= Codebook.RowStarts[Row + 1])
    {
        ++Row;
    }
    const uint32_t LastRow = Codebook.RowCount - 1;
    Writer.WriteBits((1u << Row) - 1, Row);
    if (Row < LastRow)
    {
        Writer.WriteBits(0, 1);
    }
    Writer.WriteBitsMsbFirst(Symbol - Codebook.RowStarts[Row], Codebook.Widths[Row]);
}

struct FStep
{
    FIntroBlockReader::EStep Kind = FIntroBlockReader::EStep::BadSymbol;
    int32_t Run = 0;
    int32_t Value = 0;
    uint64_t Position = 0;

    bool operator==(const FStep&) const = default;
};

// One step read a symbol at a time, as the bitstream defines it; escapes
// read whole are counted.
FStep ReadStepByHand(FIntroBitReader& Reader, const FIntroCodebook& Codebook, const FRunValueMap& Map,
                     uint64_t& Escapes)
{
    using EStep = FIntroBlockReader::EStep;
    FStep Step;
    const uint32_t Symbol = Reader.ReadBlockSymbol(Codebook);
    if (Symbol < 256 && Reader.Position() <= Reader.EndPosition())
    {
        if (Symbol == Map.EndOfBlockSymbol)
        {
            Step.Kind = EStep::EndOfBlock;
        }
        else if (Symbol != Map.EscapeSymbol)
        {
            Step = {EStep::Coefficient, Map.Runs[Symbol], Map.Values[Symbol]};
        }
        else
        {
            const uint32_t Run = Reader.ReadBlockSymbol(Codebook);
            const uint32_t Low = Reader.ReadBlockSymbol(Codebook);
            const uint32_t High = Reader.ReadBlockSymbol(Codebook);
            if (Run < 256 && Low < 256 && High < 256 && Reader.Position() <= Reader.EndPosition())
            {
                const int32_t Code = static_cast<int32_t>(Low | (High << 6));
                Step = {EStep::Coefficient, static_cast<int32_t>(Run) + 1, (Code & 1) ? (Code >> 1) + 1 : -(Code >> 1)};
                ++Escapes;
            }
        }
    }
    Step.Position = Reader.Position();
    return Step;
}
} // namespace

// The block reader's window, its two-symbol look-ups, its guess at where the
// rest of an escape starts and its slow way near the end give, step for step,
// the runs, values and positions of reading one symbol at a time: over every
// stored codebook and custom ones with codes too long for the table or more
// than 256 symbols, maps with their special symbols moved, on random bits and
// on streams of escapes and ordinary symbols, up to and past the end.
TEST(IntroBlockReader, StepsMatchReadingSymbolsOneByOne)
{
    std::mt19937 Random(99);
    std::vector<FIntroCodebook> Codebooks;
    for (const auto& Rows : IntroTables::BlockCodebooks)
    {
        Codebooks.push_back(FIntroCodebook::FromWidths(Rows.RowCount, Rows.Widths));
    }
    for (int Custom = 0; Custom < 6; ++Custom)
    {
        std::array<uint8_t, 16> Widths{};
        const uint32_t RowCount = 1 + Random() % 16;
        for (uint32_t Row = 0; Row < RowCount; ++Row)
        {
            Widths[Row] = static_cast<uint8_t>(Random() % 16);
        }
        Codebooks.push_back(FIntroCodebook::FromWidths(RowCount, Widths));
    }
    uint64_t Escapes = 0;
    for (size_t Book = 0; Book < Codebooks.size(); ++Book)
    {
        const FIntroCodebook& Codebook = Codebooks[Book];
        const uint32_t Symbols =
            Codebook.RowStarts[Codebook.RowCount - 1] + (1u << Codebook.Widths[Codebook.RowCount - 1]);
        for (int Stream = 0; Stream < 24; ++Stream)
        {
            FRunValueMap Map = BuildRunValueMap(static_cast<uint32_t>(Stream % IntroTables::RunValueMapCount));
            if (Stream % 3 == 1)
            {
                SwapRunValueSymbols(Map, static_cast<uint8_t>(Map.EscapeSymbol), static_cast<uint8_t>(Random()));
            }
            std::vector<uint8_t> Bytes;
            if (Stream % 2 == 0)
            {
                Bytes.resize(1 + Random() % 300);
                for (uint8_t& Byte : Bytes)
                {
                    Byte = static_cast<uint8_t>(Random());
                }
            }
            else
            {
                // Mostly escapes with short codes, as in a busy picture.
                Fixture::FIntroBitWriter Writer;
                const uint32_t Count = 1 + Random() % 200;
                for (uint32_t Index = 0; Index < Count; ++Index)
                {
                    const uint32_t Kind = Random() % 8;
                    const auto Any = [&] { return static_cast<uint32_t>(Random() % std::min(Symbols, 300u)); };
                    if (Kind < 6 && Map.EscapeSymbol < Symbols)
                    {
                        WriteSymbol(Writer, Codebook, Map.EscapeSymbol);
                        WriteSymbol(Writer, Codebook, Kind < 4 ? 0 : Any());
                        WriteSymbol(Writer, Codebook, Kind < 5 ? Random() % 64 : Any());
                        WriteSymbol(Writer, Codebook, Kind < 5 ? Random() % 4 : Any());
                    }
                    else
                    {
                        WriteSymbol(Writer, Codebook, Any());
                    }
                }
                Bytes = Writer.Bytes();
            }
            FIntroBitReader Reference(Bytes);
            const uint64_t Start = Random() % 9;
            Reference.SkipBits(Start);
            FIntroBlockReader Reader(Bytes, Start, Codebook, Map);
            for (int Call = 0; Call < 1000; ++Call)
            {
                const FStep Expected = ReadStepByHand(Reference, Codebook, Map, Escapes);
                FStep Got;
                Got.Kind = Reader.Next(Got.Run, Got.Value);
                Got.Position = Reader.Position();
                if (Got.Kind != FIntroBlockReader::EStep::Coefficient)
                {
                    Got.Run = 0;
                    Got.Value = 0;
                }
                ASSERT_EQ(Got, Expected) << "codebook " << Book << " stream " << Stream << " call " << Call;
                if (Got.Kind == FIntroBlockReader::EStep::BadSymbol)
                {
                    break;
                }
            }
        }
    }
    EXPECT_GT(Escapes, 1000u);
}
