/*
 * Encodes test pictures in the intro video format. EncodeIntroPicture transforms each of three
 * planes block by block, quantises the coefficients and turns them into run and value symbols in
 * EncodePlane. It also rebuilds the decoded samples, so that checksums and reconstructions can be
 * given. EncodeIntroBands then writes the picture header and, for each plane, a band header and a
 * tile holding coded patterns and blocks. Every field goes through FIntroBitWriter, which fills
 * bytes from the lowest bit up.
 */
#include "Support/IntroEncoder.h"

#include "Video/IntroTables.h"
#include "Video/IntroTransform.h"
#include "Video/RunValueMap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace Fixture
{
// Value's low Count bits go out lowest first, each into the next bit of the last byte, with a zero
// byte pushed at every byte boundary. WriteBits(5, 3) on an empty writer gives 0x05, and
// WriteBits(1, 1) after it makes that byte 0x0D.
void FIntroBitWriter::WriteBits(uint32_t Value, uint32_t Count)
{
    for (uint32_t Bit = 0; Bit < Count; ++Bit, ++Bits)
    {
        if ((Bits & 7) == 0)
        {
            Data.push_back(0);
        }
        if ((Value >> Bit) & 1u)
        {
            Data.back() |= static_cast<uint8_t>(1u << (Bits & 7));
        }
    }
}

// Value 6 with Count 3 writes 1, 1, 0, in that order.
void FIntroBitWriter::WriteBitsMsbFirst(uint32_t Value, uint32_t Count)
{
    for (uint32_t Bit = Count; Bit-- > 0;)
    {
        WriteBits((Value >> Bit) & 1u, 1);
    }
}

void FIntroBitWriter::Align()
{
    // Only the count moves. The skipped bits are already zero because each byte is pushed as 0,
    // and the next write pushes a fresh byte. 13 bits become 16.
    Bits = (Bits + 7) & ~uint64_t{7};
}

void FIntroBitWriter::AppendBytes(std::span<const uint8_t> Bytes)
{
    // Data holds exactly Bits / 8 bytes only at a byte boundary, so appending anywhere else would
    // break that count.
    if (Bits & 7)
    {
        throw std::logic_error("FIntroBitWriter: appending bytes at an unaligned position");
    }
    Data.insert(Data.end(), Bytes.begin(), Bytes.end());
    Bits += static_cast<uint64_t>(Bytes.size()) * 8;
}

FIntroPlanes MakeIntroPlanes(uint32_t Width, uint32_t Height,
                             const std::function<int16_t(uint32_t, uint32_t, uint32_t)>& Sample)
{
    FIntroPlanes Planes;
    Planes.Width = Width;
    Planes.Height = Height;
    // Sample is called once per sample, plane by plane in row order, with the plane sizes
    // FIntroPlanes gives.
    for (uint32_t Plane = 0; Plane < 3; ++Plane)
    {
        std::vector<int16_t>& Samples = Planes.Plane(Plane);
        for (uint32_t Y = 0; Y < Planes.PlaneHeight(Plane); ++Y)
        {
            for (uint32_t X = 0; X < Planes.PlaneWidth(Plane); ++X)
            {
                Samples.push_back(Sample(Plane, X, Y));
            }
        }
    }
    return Planes;
}

namespace
{
// Width and Height are the plane's visible size. Pitch and PaddedHeight round them up to whole
// macroblocks, and decoded samples are laid out with that pitch.
struct FLayout
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t BlockSize = 0;
    uint32_t MacroblockSize = 0;
    uint32_t Pitch = 0;
    uint32_t PaddedHeight = 0;

    uint32_t Columns() const { return Pitch / MacroblockSize; }
    uint32_t Rows() const { return PaddedHeight / MacroblockSize; }
    // A macroblock holds two by two blocks unless it is a single block.
    uint32_t BlocksPerMacroblock() const { return MacroblockSize == BlockSize ? 1 : 4; }
};

FLayout PlaneLayout(uint32_t Width, uint32_t Height, uint32_t Plane, const FIntroPictureOptions& Options)
{
    FLayout Layout;
    const bool bSmall = Plane == 0 ? Options.bLumaSmallBlocks : Options.bChromaSmallBlocks;
    // Chroma planes are a quarter of the size each way, rounded up, so a width of 10 gives 3. A
    // luma width of 20, with 8-pixel blocks in 16-pixel macroblocks, gives pitch 32.
    Layout.Width = Plane == 0 ? Width : (Width + 3) >> 2;
    Layout.Height = Plane == 0 ? Height : (Height + 3) >> 2;
    Layout.BlockSize = bSmall ? 4 : 8;
    const bool bSingle = Plane == 0 ? Options.bLumaSingleBlockMacroblocks : Options.bChromaSingleBlockMacroblocks;
    Layout.MacroblockSize = bSingle ? Layout.BlockSize : 2 * Layout.BlockSize;
    const uint32_t Size = Layout.MacroblockSize;
    Layout.Pitch = (Layout.Width + Size - 1) / Size * Size;
    Layout.PaddedHeight = (Layout.Height + Size - 1) / Size * Size;
    return Layout;
}

std::vector<uint8_t> CodebookWidths(const FIntroBandOptions& Band)
{
    // A custom codebook wins. Otherwise the stored index is used, or the default table, cut to its
    // RowCount widths.
    if (Band.CustomCodebook)
    {
        return *Band.CustomCodebook;
    }
    const auto& Rows = IntroTables::BlockCodebooks[Band.StoredCodebook.value_or(IntroTables::DefaultBlockCodebook)];
    return {Rows.Widths.begin(), Rows.Widths.begin() + Rows.RowCount};
}

// Each row holds 2^width symbols. Every row before the symbol's row writes a 1. The symbol's row
// writes a 0, left out on the last row, then the offset in that row's width, high bit first. With
// widths {2, 3}, symbol 2 gives 0 then 10, and symbol 5 gives 1 then 001.
void WriteBlockSymbol(FIntroBitWriter& Writer, const std::vector<uint8_t>& Widths, uint32_t Symbol)
{
    uint32_t Start = 0;
    for (size_t Row = 0; Row < Widths.size(); ++Row)
    {
        const uint32_t Size = 1u << Widths[Row];
        const bool bLast = Row + 1 == Widths.size();
        if (Symbol < Start + Size)
        {
            if (!bLast)
            {
                Writer.WriteBits(0, 1);
            }
            Writer.WriteBitsMsbFirst(Symbol - Start, Widths[Row]);
            return;
        }
        Writer.WriteBits(1, 1);
        if (bLast)
        {
            break;
        }
        Start += Size;
    }
    throw std::invalid_argument("IntroEncoder: block symbol beyond the codebook");
}

void WriteExtension(FIntroBitWriter& Writer)
{
    // Four fixed bytes, which both the picture and band headers write when their flag 0x20 is set.
    Writer.WriteBits(2, 8);
    Writer.WriteBits(0xA5, 8);
    Writer.WriteBits(0x5A, 8);
    Writer.WriteBits(0, 8);
}

void WriteBandLayout(FIntroBitWriter& Writer, bool bSingleBlock, bool bSmallBlocks, const FIntroPictureOptions& Options)
{
    // Six bits: half-pel (always 0), single-block macroblocks, small blocks, extended transform,
    // then two zero bits.
    Writer.WriteBits(0, 1); // half-pel
    Writer.WriteBits(bSingleBlock ? 1 : 0, 1);
    Writer.WriteBits(bSmallBlocks ? 1 : 0, 1);
    Writer.WriteBits(Options.ExtendedTransform, 1);
    Writer.WriteBits(0, 2);
}

void WritePictureHeader(FIntroBitWriter& Writer, uint32_t Width, uint32_t Height, const FIntroPictureOptions& Options)
{
    // Fields go out in a fixed order. GopFlags bit 0x01 adds a 16-bit word and bit 0x08 adds 28
    // bits. Height comes before width, 13 bits each, so neither can exceed 8191. After alignment
    // comes a 24-bit word whose last bit says whether two extension words follow.
    Writer.WriteBits(Options.StartCode, 5);
    Writer.WriteBits(Options.PictureType, 3);
    Writer.WriteBits(Options.PictureNumber, 8);

    Writer.WriteBits(Options.GopFlags, 8);
    if (Options.GopFlags & 0x01)
    {
        Writer.WriteBits(0x1234, 16);
    }
    Writer.WriteBits(Options.LumaLevels, 2);
    Writer.WriteBits(Options.ChromaLevels, 1);
    Writer.WriteBits(Options.SizeIndex, 4);
    Writer.WriteBits(Height, 13);
    Writer.WriteBits(Width, 13);
    WriteBandLayout(Writer, Options.bLumaSingleBlockMacroblocks, Options.bLumaSmallBlocks, Options);
    WriteBandLayout(Writer, Options.bChromaSingleBlockMacroblocks, Options.bChromaSmallBlocks, Options);
    if (Options.GopFlags & 0x08)
    {
        Writer.WriteBits(0, 3);
        Writer.WriteBits(1, 1);
        Writer.WriteBits(0x808080, 24);
    }
    Writer.Align();
    Writer.WriteBits(0, 23);
    Writer.WriteBits(Options.bGopExtensionWords ? 1 : 0, 1);
    if (Options.bGopExtensionWords)
    {
        Writer.WriteBits(0x8001, 16);
        Writer.WriteBits(0x0002, 16);
    }
    Writer.Align();

    // Picture flag bits 0x01, 0x10, 0x20 and 0x40 each add an optional field, in that order. Three
    // zero bits and an alignment close the header.
    const uint32_t Flags = Options.PictureFlags;
    Writer.WriteBits(Flags, 8);
    if (Flags & 0x01)
    {
        Writer.WriteBits(0, 24);
    }
    if (Flags & 0x10)
    {
        Writer.WriteBits(0xBEEF, 16);
    }
    if (Flags & 0x20)
    {
        WriteExtension(Writer);
    }
    if (Flags & 0x40)
    {
        Writer.WriteBits(0, 3); // stored macroblock codebook 0
    }
    Writer.WriteBits(0, 3);
    Writer.Align();
}

void WriteBandHeader(FIntroBitWriter& Writer, const FIntroBandOptions& Band, const FIntroBandCode& Code,
                     uint32_t PictureFlags)
{
    // Flags start from ExtraFlags. They gain 0x10 for corrections or a forced count, 0x40 for a
    // named run-value map, and 0x80 for any codebook but the default. Other bits, such as 0x20 for
    // the extension, come only through ExtraFlags.
    uint32_t Flags = Band.ExtraFlags;
    if (!Band.Corrections.empty() || Band.CorrectionCount)
    {
        Flags |= 0x10;
    }
    if (Band.RunValueMap)
    {
        Flags |= 0x40;
    }
    if (Band.StoredCodebook || Band.CustomCodebook)
    {
        Flags |= 0x80;
    }
    Writer.WriteBits(Flags, 8);
    // Picture flag 0x80 adds 24 zero bits to every band header.
    if (PictureFlags & 0x80)
    {
        Writer.WriteBits(0, 24);
    }
    if (Flags & 0x10)
    {
        // A forced CorrectionCount is written as given, even when it differs from the number of
        // pairs that follow.
        Writer.WriteBits(Band.CorrectionCount.value_or(static_cast<uint32_t>(Band.Corrections.size())), 8);
        for (const auto& [First, Second] : Band.Corrections)
        {
            Writer.WriteBits(First, 8);
            Writer.WriteBits(Second, 8);
        }
    }
    if (Band.RunValueMap)
    {
        // The default map has no index of its own in the band header.
        if (*Band.RunValueMap >= IntroTables::DefaultRunValueMap)
        {
            throw std::invalid_argument("IntroEncoder: only maps 0..7 can be named in a band header");
        }
        Writer.WriteBits(*Band.RunValueMap, 3);
    }
    if (Band.StoredCodebook)
    {
        Writer.WriteBits(*Band.StoredCodebook, 3);
    }
    else if (Band.CustomCodebook)
    {
        // Index 7 marks a codebook spelled out in full: a 4-bit row count, then a 4-bit width for
        // each row.
        Writer.WriteBits(7, 3);
        Writer.WriteBits(static_cast<uint32_t>(Band.CustomCodebook->size()), 4);
        for (uint8_t Width : *Band.CustomCodebook)
        {
            Writer.WriteBits(Width, 4);
        }
    }
    Writer.WriteBits(Code.Checksum ? 1 : 0, 1);
    if (Code.Checksum)
    {
        // ChecksumError shifts the stored sum, wrapping in 16 bits, which gives a band whose
        // checksum does not match its samples.
        Writer.WriteBits(static_cast<uint16_t>(*Code.Checksum + Band.ChecksumError), 16);
    }
    Writer.WriteBits(Band.Quantiser, 5);
    if (Flags & 0x20)
    {
        Writer.Align();
        WriteExtension(Writer);
    }
    Writer.Align();
}

std::vector<uint8_t> BandBody(const FIntroBandOptions& Band, const FIntroBandCode& Code, const FLayout& Layout)
{
    // The body has two parts, each ending aligned. The first holds, for each macroblock, an empty
    // bit (set only on the first, by bEmptyMacroblock) and a pattern of 1 bit, or 4 bits when the
    // macroblock has four blocks. The second holds each coded block's symbols. Four macroblocks of
    // four blocks take 20 bits, so 3 bytes.
    FIntroBitWriter Body;
    const bool bSingle = Layout.BlocksPerMacroblock() == 1;
    for (size_t Index = 0; Index < Code.Patterns.size(); ++Index)
    {
        Body.WriteBits(Index == 0 && Band.bEmptyMacroblock ? 1 : 0, 1);
        Body.WriteBits(Code.Patterns[Index], bSingle ? 1 : 4);
    }
    Body.Align();
    const std::vector<uint8_t> Widths = CodebookWidths(Band);
    if (Widths.empty())
    {
        return Body.Bytes(); // a codebook of no rows: the decoder refuses it before any block
    }
    for (const std::vector<uint32_t>& Block : Code.Blocks)
    {
        for (uint32_t Symbol : Block)
        {
            WriteBlockSymbol(Body, Widths, Symbol);
        }
    }
    Body.Align();
    return Body.Bytes();
}

void WriteTile(FIntroBitWriter& Writer, const FIntroBandOptions& Band, const std::vector<uint8_t>& Body)
{
    // The size counts the tile's own header bytes: 2 with a one-byte size, or 5 with the 255
    // marker and a 24-bit size. A 100-byte body gives 102. A 300-byte body gives 302, too big for
    // one byte, so 255 is written, then 305. TileSize overrides the count.
    Writer.WriteBits(Band.bEmptyTile ? 1 : 0, 1);
    Writer.WriteBits(Band.bTileSize ? 1 : 0, 1);
    if (Band.bTileSize)
    {
        const size_t Short = 2 + Body.size();
        const size_t Size = Band.TileSize.value_or(static_cast<uint32_t>(Short < 255 ? Short : 5 + Body.size()));
        if (Size < 255)
        {
            Writer.WriteBits(static_cast<uint32_t>(Size), 8);
        }
        else
        {
            Writer.WriteBits(255, 8);
            Writer.WriteBits(static_cast<uint32_t>(Size), 24);
        }
    }
    Writer.Align();
    Writer.AppendBytes(Body);
}

// ---- planes to band codes ----

using FMatrix = std::array<std::array<double, 8>, 8>;

// The transforms are linear apart from their rounding: probe them with
// large unit inputs to get their matrices, then invert those.
template <size_t N>
FMatrix InverseTransformMatrix()
{
    // Column Input holds the transform's output for a unit impulse at that input. The 2^30 scale
    // makes the integer rounding negligible once it is divided back out.
    FMatrix Matrix{};
    constexpr int64_t Unit = int64_t{1} << 30;
    for (size_t Input = 0; Input < N; ++Input)
    {
        int64_t In[N] = {};
        int64_t Out[N] = {};
        In[Input] = Unit;
        if constexpr (N == 8)
        {
            IntroTransform::Slant8<int64_t>(In, 1, Out, 1);
        }
        else
        {
            IntroTransform::Slant4<int64_t>(In, 1, Out, 1);
        }
        for (size_t Output = 0; Output < N; ++Output)
        {
            Matrix[Output][Input] = static_cast<double>(Out[Output]) / static_cast<double>(Unit);
        }
    }
    return Matrix;
}

template <size_t N>
FMatrix Invert(FMatrix Matrix)
{
    // Gauss-Jordan elimination with partial pivoting. The row with each column's largest remaining
    // entry becomes the pivot; it is scaled to 1 and subtracted from every other row, while the
    // same steps turn the identity in Result into the inverse.
    FMatrix Result{};
    for (size_t Index = 0; Index < N; ++Index)
    {
        Result[Index][Index] = 1.0;
    }
    for (size_t Column = 0; Column < N; ++Column)
    {
        size_t Pivot = Column;
        for (size_t Row = Column + 1; Row < N; ++Row)
        {
            if (std::abs(Matrix[Row][Column]) > std::abs(Matrix[Pivot][Column]))
            {
                Pivot = Row;
            }
        }
        std::swap(Matrix[Column], Matrix[Pivot]);
        std::swap(Result[Column], Result[Pivot]);
        const double Scale = Matrix[Column][Column];
        for (size_t Index = 0; Index < N; ++Index)
        {
            Matrix[Column][Index] /= Scale;
            Result[Column][Index] /= Scale;
        }
        for (size_t Row = 0; Row < N; ++Row)
        {
            if (Row == Column)
            {
                continue;
            }
            const double Factor = Matrix[Row][Column];
            for (size_t Index = 0; Index < N; ++Index)
            {
                Matrix[Row][Index] -= Factor * Matrix[Column][Index];
                Result[Row][Index] -= Factor * Result[Column][Index];
            }
        }
    }
    return Result;
}

// Coefficients C with samples = M C M^T / 2, i.e. C = 2 Minv X Minv^T.
template <size_t N>
std::array<double, 64> ForwardTransform(const std::array<double, 64>& Samples)
{
    // Computed once for each block size. Samples and Result are row-major with stride N in 64
    // slots, so a 4 by 4 block uses only the first 16. Half is the inverse times the samples.
    static const FMatrix Inverse = Invert<N>(InverseTransformMatrix<N>());
    std::array<double, 64> Half{};
    for (size_t Row = 0; Row < N; ++Row)
    {
        for (size_t Column = 0; Column < N; ++Column)
        {
            for (size_t K = 0; K < N; ++K)
            {
                Half[Row * N + Column] += Inverse[Row][K] * Samples[K * N + Column];
            }
        }
    }
    std::array<double, 64> Result{};
    for (size_t Row = 0; Row < N; ++Row)
    {
        for (size_t Column = 0; Column < N; ++Column)
        {
            double Sum = 0;
            for (size_t K = 0; K < N; ++K)
            {
                Sum += Half[Row * N + K] * Inverse[Column][K];
            }
            Result[Row * N + Column] = 2 * Sum;
        }
    }
    return Result;
}

struct FQuantiser
{
    IntroTables::FQuantiserSteps Table;

    int32_t Step(uint32_t Position) const { return Table.Steps[Position]; }
    int32_t Dequantise(uint32_t Position, int32_t Value) const
    {
        return IntroTables::Dequantise(Table.Steps[Position], Table.Offsets[Position], Value);
    }

    // The non-zero value whose dequantised coefficient lies nearest, or 0
    // when leaving the coefficient out is nearer.
    int32_t Quantise(uint32_t Position, double Target) const
    {
        // Dequantisation adds a per-position offset, so the rounded quotient need not be the
        // nearest value, and its neighbours are tried too. The strict comparison keeps 0 on a tie
        // with it, and otherwise keeps the lower value.
        const int32_t Guess = static_cast<int32_t>(std::lround(Target / Step(Position)));
        int32_t Best = 0;
        double BestError = std::abs(Target);
        for (int32_t Value = Guess - 1; Value <= Guess + 1; ++Value)
        {
            // The range keeps the escape code within 14 bits: 8192 gives code 16383, which splits
            // into 63 and 255.
            const int32_t Clamped = std::clamp(Value, -8191, 8192);
            if (Clamped == 0)
            {
                continue;
            }
            const double Error = std::abs(Target - Dequantise(Position, Clamped));
            if (Error < BestError)
            {
                Best = Clamped;
                BestError = Error;
            }
        }
        return Best;
    }
};

// SymbolOf inverts the map for every symbol except end-of-block and escape. A pair that appears
// twice keeps its lowest symbol, because emplace leaves the first entry in place.
struct FSymbolTable
{
    FRunValueMap Map;
    std::map<std::pair<int32_t, int32_t>, uint32_t> SymbolOf; // (run, value) to symbol
};

FSymbolTable MakeSymbolTable(const FIntroBandOptions& Band)
{
    FSymbolTable Table;
    Table.Map = BuildRunValueMap(Band.RunValueMap.value_or(IntroTables::DefaultRunValueMap));
    // Corrections are swapped in the order the band header lists them.
    for (const auto& [First, Second] : Band.Corrections)
    {
        SwapRunValueSymbols(Table.Map, First, Second);
    }
    for (uint32_t Symbol = 0; Symbol < 256; ++Symbol)
    {
        if (Symbol == Table.Map.EndOfBlockSymbol || Symbol == Table.Map.EscapeSymbol)
        {
            continue;
        }
        Table.SymbolOf.emplace(std::make_pair(int32_t{Table.Map.Runs[Symbol]}, int32_t{Table.Map.Values[Symbol]}),
                               Symbol);
    }
    return Table;
}

void AppendCoefficient(std::vector<uint32_t>& Symbols, const FSymbolTable& Table, int32_t Run, int32_t Value,
                       bool bEscape)
{
    if (!bEscape)
    {
        const auto Found = Table.SymbolOf.find({Run, Value});
        if (Found != Table.SymbolOf.end())
        {
            Symbols.push_back(Found->second);
            return;
        }
    }
    // Positive values map to odd codes (1 to 1, 2 to 3) and negative values to even codes (-1 to
    // 2). The escape carries the run minus 1, then the code's low 6 bits, then the bits above
    // them.
    const uint32_t Code = Value > 0 ? static_cast<uint32_t>(2 * (Value - 1) + 1) : static_cast<uint32_t>(-2 * Value);
    Symbols.insert(Symbols.end(), {Table.Map.EscapeSymbol, static_cast<uint32_t>(Run - 1), Code & 63, Code >> 6});
}

// Samples of a block, edges repeated into the padding.
std::array<double, 64> BlockSamples(const std::vector<int16_t>& Plane, const FLayout& Layout, uint32_t X0, uint32_t Y0)
{
    std::array<double, 64> Samples{};
    const uint32_t N = Layout.BlockSize;
    for (uint32_t Y = 0; Y < N; ++Y)
    {
        for (uint32_t X = 0; X < N; ++X)
        {
            // Coordinates past the edge clamp to the last column or row. A block at X0 16 in a
            // plane 20 wide reads columns 16 to 19, then repeats 19.
            const uint32_t SourceX = std::min(X0 + X, Layout.Width - 1);
            const uint32_t SourceY = std::min(Y0 + Y, Layout.Height - 1);
            Samples[Y * N + X] = Plane[static_cast<size_t>(SourceY) * Layout.Width + SourceX];
        }
    }
    return Samples;
}

FIntroBandCode EncodePlane(const std::vector<int16_t>& Plane, const FLayout& Layout, const FIntroBandOptions& Band,
                           bool bEscapeEverything, std::vector<int16_t>& Decoded)
{
    const FQuantiser Quantiser{IntroTables::MakeQuantiserSteps(Layout.BlockSize, Band.Quantiser)};
    const FSymbolTable Table = MakeSymbolTable(Band);
    const uint32_t N = Layout.BlockSize;
    const uint8_t* Scan = N == 8 ? IntroTables::Scan8x8.data() : IntroTables::Scan4x4.data();
    // Decoded covers the padding too, so blocks lying partly outside the picture can be written
    // whole.
    Decoded.assign(static_cast<size_t>(Layout.Pitch) * Layout.PaddedHeight, 0);

    FIntroBandCode Code;
    // Predictor is the running DC of the whole plane. Each block's coefficient 0 is coded against
    // it, and each coded block adds its dequantised DC to it, in macroblock and block order.
    int32_t Predictor = 0;
    for (uint32_t MacroRow = 0; MacroRow < Layout.Rows(); ++MacroRow)
    {
        for (uint32_t MacroColumn = 0; MacroColumn < Layout.Columns(); ++MacroColumn)
        {
            uint8_t Pattern = 0;
            for (uint32_t Block = 0; Block < Layout.BlocksPerMacroblock(); ++Block)
            {
                const uint32_t X0 = MacroColumn * Layout.MacroblockSize + (Block & 1) * N;
                const uint32_t Y0 = MacroRow * Layout.MacroblockSize + (Block >> 1) * N;
                const std::array<double, 64> Target = N == 8 ? ForwardTransform<8>(BlockSamples(Plane, Layout, X0, Y0))
                                                             : ForwardTransform<4>(BlockSamples(Plane, Layout, X0, Y0));
                std::array<int32_t, 64> Coefficients{};
                std::vector<uint32_t> Symbols;
                int32_t Last = -1;
                for (uint32_t Index = 0; Index < N * N; ++Index)
                {
                    const uint32_t Position = Scan[Index];
                    const double Wanted = Position == 0 ? Target[0] - Predictor : Target[Position];
                    const int32_t Value = Quantiser.Quantise(Position, Wanted);
                    if (Value == 0)
                    {
                        continue;
                    }
                    // The run is the scan distance from the previous non-zero coefficient. A first
                    // coefficient at index 0 has run 1, and one at index 3 after it has run 3.
                    AppendCoefficient(Symbols, Table, static_cast<int32_t>(Index) - Last, Value, bEscapeEverything);
                    Last = static_cast<int32_t>(Index);
                    Coefficients[Position] = Quantiser.Dequantise(Position, Value);
                }
                int16_t* Destination = Decoded.data() + static_cast<size_t>(Y0) * Layout.Pitch + X0;
                // A block with nothing to code stores no symbols and leaves its pattern bit clear.
                // Its samples are filled with (Predictor + 1) >> 1, which is 4 for a predictor of
                // 7.
                if (Symbols.empty())
                {
                    for (uint32_t Y = 0; Y < N; ++Y)
                    {
                        std::fill_n(Destination + Y * Layout.Pitch, N, static_cast<int16_t>((Predictor + 1) >> 1));
                    }
                    continue;
                }
                Pattern |= static_cast<uint8_t>(1u << Block);
                Symbols.push_back(Table.Map.EndOfBlockSymbol);
                Code.Blocks.push_back(std::move(Symbols));
                Predictor += Coefficients[0];
                // The inverse transforms get the absolute DC, not the difference that was coded.
                Coefficients[0] = Predictor;
                if (N == 8)
                {
                    InverseTransformBlock(Coefficients.data(), Destination, Layout.Pitch);
                }
                else
                {
                    InverseTransformBlock4(Coefficients.data(), Destination, Layout.Pitch);
                }
            }
            Code.Patterns.push_back(Pattern);
        }
    }
    return Code;
}

// Sums only the visible samples, skipping the padding. Each sample is taken as 16 bits and the sum
// wraps, so a sample of -1 adds 65535.
uint16_t Checksum(const std::vector<int16_t>& Decoded, const FLayout& Layout)
{
    uint16_t Sum = 0;
    for (uint32_t Y = 0; Y < Layout.Height; ++Y)
    {
        for (uint32_t X = 0; X < Layout.Width; ++X)
        {
            Sum =
                static_cast<uint16_t>(Sum + static_cast<uint16_t>(Decoded[static_cast<size_t>(Y) * Layout.Pitch + X]));
        }
    }
    return Sum;
}
} // namespace

// Band codes here may be made by hand. Each plane's layout is recomputed from Options, so the
// pattern widths follow the same block settings.
std::vector<uint8_t> EncodeIntroBands(uint32_t Width, uint32_t Height, const std::array<FIntroBandCode, 3>& Bands,
                                      const FIntroPictureOptions& Options)
{
    FIntroBitWriter Writer;
    WritePictureHeader(Writer, Width, Height, Options);
    for (uint32_t Plane = 0; Plane < 3; ++Plane)
    {
        const FIntroBandOptions& Band = Options.Bands[Plane];
        WriteBandHeader(Writer, Band, Bands[Plane], Options.PictureFlags);
        WriteTile(Writer, Band, BandBody(Band, Bands[Plane], PlaneLayout(Width, Height, Plane, Options)));
    }
    return Writer.Bytes();
}

std::vector<uint8_t> EncodeIntroPicture(const FIntroPlanes& Planes, const FIntroPictureOptions& Options,
                                        FIntroPlanes* Reconstruction)
{
    std::array<FIntroBandCode, 3> Bands;
    // Reconstruction gets the visible samples each plane decodes to, cropped row by row out of the
    // padded Decoded plane.
    if (Reconstruction)
    {
        *Reconstruction = FIntroPlanes{Planes.Width, Planes.Height, {}, {}, {}};
    }
    for (uint32_t Plane = 0; Plane < 3; ++Plane)
    {
        const FLayout Layout = PlaneLayout(Planes.Width, Planes.Height, Plane, Options);
        std::vector<int16_t> Decoded;
        Bands[Plane] =
            EncodePlane(Planes.Plane(Plane), Layout, Options.Bands[Plane], Options.bEscapeEverything, Decoded);
        if (Options.bChecksums)
        {
            // The true sum; ChecksumError is added only when the band header is written.
            Bands[Plane].Checksum = Checksum(Decoded, Layout);
        }
        if (Reconstruction)
        {
            for (uint32_t Y = 0; Y < Layout.Height; ++Y)
            {
                for (uint32_t X = 0; X < Layout.Width; ++X)
                {
                    Reconstruction->Plane(Plane).push_back(Decoded[static_cast<size_t>(Y) * Layout.Pitch + X]);
                }
            }
        }
    }
    return EncodeIntroBands(Planes.Width, Planes.Height, Bands, Options);
}
} // namespace Fixture
