#include "Video/IntroDecoder.h"
#include "Video/IntroTables.h"
#include "Video/IntroTransform.h"
#include "Video/RunValueMap.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

// Where the coefficient at one place of the scan goes and how it is
// dequantised: value x step, plus the offset for a positive value and minus
// it otherwise. Values that pass unscaled have step 1 and offset 0, so the
// block loop needs no branch on the step or the sign.
struct FIntroScanPlace
{
    int32_t Step = 1;
    int32_t Offset = 0;
    uint32_t Position = 0;
};

// What the band header decides for every block of the band.
struct FIntroBandSetup
{
    FRunValueMap Map;
    FIntroCodebook Codebook;
    std::array<FIntroScanPlace, 64> Places;
};

namespace
{
constexpr uint32_t MaxCorrections = 61;

using FBandResult = std::expected<void, std::string>;

// Coefficients of one coded block in row order; false with a message.
// End is the position of the end of the chunk.
FBandResult DecodeCoefficients(FIntroSymbolCursor& Reader, uint64_t End, const FIntroBandSetup& Setup,
                               uint32_t BlockSize, int32_t* Coefficients)
{
    const uint32_t Count = BlockSize * BlockSize;
    const FRunValueMap& Map = Setup.Map;
    // An escape's run symbol is read with it when one look-up holds both;
    // not when the escape is also the end of the block.
    const uint32_t Leader = Map.EscapeSymbol != Map.EndOfBlockSymbol ? Map.EscapeSymbol : FIntroSymbolCursor::NoSymbol;
    int64_t Index = -1;
    for (;;)
    {
        uint32_t RunSymbol = FIntroSymbolCursor::NoSymbol;
        const uint32_t Symbol = Reader.ReadSymbolAfter(Setup.Codebook, Leader, RunSymbol);
        if (Symbol >= 256 || Reader.Position() > End)
        {
            return std::unexpected(std::string("bad block symbol"));
        }
        if (Symbol == Map.EndOfBlockSymbol)
        {
            return {};
        }
        int32_t Run = 0;
        int32_t Value = 0;
        if (Symbol == Map.EscapeSymbol)
        {
            if (RunSymbol == FIntroSymbolCursor::NoSymbol)
            {
                RunSymbol = Reader.ReadSymbol(Setup.Codebook);
            }
            uint32_t LowSymbol = 0;
            uint32_t HighSymbol = 0;
            Reader.ReadTwoSymbols(Setup.Codebook, LowSymbol, HighSymbol);
            if (RunSymbol >= 256 || LowSymbol >= 256 || HighSymbol >= 256 || Reader.Position() > End)
            {
                return std::unexpected(std::string("bad block symbol"));
            }
            Run = static_cast<int32_t>(RunSymbol) + 1;
            const int32_t Code = static_cast<int32_t>(LowSymbol | (HighSymbol << 6));
            Value = (Code & 1) ? (Code >> 1) + 1 : -(Code >> 1);
        }
        else
        {
            Run = Map.Runs[Symbol];
            Value = Map.Values[Symbol];
        }
        Index += Run;
        if (Index < 0 || Index >= static_cast<int64_t>(Count))
        {
            return std::unexpected(std::string("block runs past its end"));
        }
        const FIntroScanPlace& Place = Setup.Places[static_cast<size_t>(Index)];
        Coefficients[Place.Position] = Value * Place.Step + (Value > 0 ? Place.Offset : -Place.Offset);
    }
}

uint16_t PlaneChecksum(const FIntroPlane& Plane)
{
    uint32_t Sum = 0;
    for (uint32_t Row = 0; Row < Plane.Height; ++Row)
    {
        const int16_t* Line = Plane.Samples.data() + static_cast<size_t>(Row) * Plane.Pitch;
        for (uint32_t Column = 0; Column < Plane.Width; ++Column)
        {
            Sum += static_cast<uint16_t>(Line[Column]);
        }
    }
    return static_cast<uint16_t>(Sum);
}

void SetScanPlaces(std::array<FIntroScanPlace, 64>& Places, uint32_t BlockSize, uint32_t Quantiser)
{
    const IntroTables::FQuantiserSteps Steps = IntroTables::MakeQuantiserSteps(BlockSize, Quantiser);
    const uint8_t* Scan = BlockSize == 8 ? IntroTables::Scan8x8.data() : IntroTables::Scan4x4.data();
    for (uint32_t Index = 0; Index < BlockSize * BlockSize; ++Index)
    {
        const uint32_t Position = Scan[Index];
        const bool bScaled = Steps.Steps[Position] >= 2;
        Places[Index] = {bScaled ? Steps.Steps[Position] : 1, bScaled ? Steps.Offsets[Position] : 0, Position};
    }
}

void FillBlock(int16_t* Destination, size_t Pitch, uint32_t BlockSize, int16_t Value)
{
    for (uint32_t Row = 0; Row < BlockSize; ++Row)
    {
        std::fill_n(Destination + Row * Pitch, BlockSize, Value);
    }
}
} // namespace

FBandResult FIntroDecoder::DecodeBand(FIntroBitReader& Reader, FIntroPlane& Plane, uint32_t PictureFlags)
{
    const uint32_t BandFlags = Reader.ReadBits(8);
    if (BandFlags & 0x01)
    {
        return std::unexpected(std::string("empty band"));
    }
    if (BandFlags & 0x04)
    {
        return std::unexpected(std::string("quantiser changes are not supported"));
    }
    if (PictureFlags & 0x80)
    {
        Reader.SkipBits(24); // band data size
    }

    std::array<std::pair<uint8_t, uint8_t>, MaxCorrections> Corrections{};
    uint32_t CorrectionCount = 0;
    if (BandFlags & 0x10)
    {
        CorrectionCount = Reader.ReadBits(8);
        if (CorrectionCount > MaxCorrections)
        {
            return std::unexpected(std::string("too many corrections"));
        }
        for (uint32_t Index = 0; Index < CorrectionCount; ++Index)
        {
            const uint8_t First = static_cast<uint8_t>(Reader.ReadBits(8));
            Corrections[Index] = {First, static_cast<uint8_t>(Reader.ReadBits(8))};
        }
    }

    const uint32_t MapIndex = (BandFlags & 0x40) ? Reader.ReadBits(3) : IntroTables::DefaultRunValueMap;

    FIntroBandSetup Setup;
    if (BandFlags & 0x80)
    {
        auto Codebook = Reader.ReadCodebookDescriptor();
        if (!Codebook)
        {
            return std::unexpected(Codebook.error());
        }
        Setup.Codebook = *Codebook;
    }
    else
    {
        Setup.Codebook = FIntroCodebook::Stored(IntroTables::DefaultBlockCodebook);
    }

    std::optional<uint16_t> ExpectedChecksum;
    if (Reader.ReadBit())
    {
        ExpectedChecksum = static_cast<uint16_t>(Reader.ReadBits(16));
    }
    const uint32_t Quantiser = Reader.ReadBits(5);
    if (BandFlags & 0x20)
    {
        Reader.Align();
        Reader.SkipExtension();
    }
    Reader.Align();

    Setup.Map = BuildRunValueMap(MapIndex);
    for (uint32_t Index = 0; Index < CorrectionCount; ++Index)
    {
        SwapRunValueSymbols(Setup.Map, Corrections[Index].first, Corrections[Index].second);
    }
    SetScanPlaces(Setup.Places, Plane.BlockSize, Quantiser);

    const uint64_t TileStart = Reader.Position();
    if (Reader.ReadBit())
    {
        return std::unexpected(std::string("empty tile"));
    }
    uint32_t TileSize = 0;
    if (Reader.ReadBit())
    {
        TileSize = Reader.ReadBits(8);
        if (TileSize == 255)
        {
            TileSize = Reader.ReadBits(24);
        }
    }
    Reader.Align();

    if (auto Blocks = DecodeBlocks(Reader, Plane, Setup); !Blocks)
    {
        return Blocks;
    }

    Reader.Align();
    if (Reader.IsPastEnd() || (TileSize != 0 && TileSize != (Reader.Position() - TileStart) / 8))
    {
        return std::unexpected(std::string("tile size mismatch"));
    }

    if (ExpectedChecksum)
    {
        const uint16_t Computed = PlaneChecksum(Plane);
        if (Computed != *ExpectedChecksum)
        {
            return std::unexpected(fmt::format("band checksum {:#06x}, expected {:#06x}", Computed, *ExpectedChecksum));
        }
    }
    return {};
}

FBandResult FIntroDecoder::DecodeBlocks(FIntroBitReader& Reader, FIntroPlane& Plane, const FIntroBandSetup& Setup)
{
    const uint32_t BlockSize = Plane.BlockSize;
    const uint32_t MacroblockSize = Plane.MacroblockSize;
    const uint32_t Columns = Plane.Pitch / MacroblockSize;
    const uint32_t Rows = Plane.PaddedHeight / MacroblockSize;
    const bool bSingleBlock = MacroblockSize == BlockSize;
    const uint32_t BlocksPerMacroblock = bSingleBlock ? 1 : 4;

    BlockPatterns.resize(static_cast<size_t>(Columns) * Rows);
    for (uint8_t& Pattern : BlockPatterns)
    {
        if (Reader.ReadBit())
        {
            return std::unexpected(std::string("empty macroblock in an intra picture"));
        }
        Pattern = static_cast<uint8_t>(Reader.ReadBits(bSingleBlock ? 1 : 4));
    }
    Reader.Align();

    FIntroSymbolCursor Symbols(Reader);
    const uint64_t End = Reader.EndPosition();
    const size_t Pitch = Plane.Pitch;
    const uint32_t CoefficientCount = BlockSize * BlockSize;
    uint32_t Predictor = 0; // wraps on hostile input instead of overflowing
    std::array<int32_t, 64> Coefficients;
    size_t MacroblockIndex = 0;
    for (uint32_t MacroRow = 0; MacroRow < Rows; ++MacroRow)
    {
        for (uint32_t MacroColumn = 0; MacroColumn < Columns; ++MacroColumn, ++MacroblockIndex)
        {
            const uint8_t Pattern = BlockPatterns[MacroblockIndex];
            for (uint32_t Block = 0; Block < BlocksPerMacroblock; ++Block)
            {
                const size_t X = static_cast<size_t>(MacroColumn) * MacroblockSize + (Block & 1) * BlockSize;
                const size_t Y = static_cast<size_t>(MacroRow) * MacroblockSize + (Block >> 1) * BlockSize;
                int16_t* Destination = Plane.Samples.data() + Y * Pitch + X;
                if (!(Pattern & (1u << Block)))
                {
                    const int64_t Flat = (static_cast<int64_t>(static_cast<int32_t>(Predictor)) + 1) >> 1;
                    FillBlock(Destination, Pitch, BlockSize, static_cast<int16_t>(Flat));
                    continue;
                }
                std::fill_n(Coefficients.begin(), CoefficientCount, 0);
                if (auto Decoded = DecodeCoefficients(Symbols, End, Setup, BlockSize, Coefficients.data()); !Decoded)
                {
                    return Decoded;
                }
                Predictor += static_cast<uint32_t>(Coefficients[0]);
                Coefficients[0] = static_cast<int32_t>(Predictor);
                if (BlockSize == 8)
                {
                    InverseTransformBlock(Coefficients.data(), Destination, Pitch);
                }
                else
                {
                    InverseTransformBlock4(Coefficients.data(), Destination, Pitch);
                }
            }
        }
    }
    Symbols.Commit(Reader);
    return {};
}
