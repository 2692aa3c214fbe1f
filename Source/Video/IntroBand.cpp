/*
 * Decodes one band of an intra picture into a plane. DecodeBand reads the band header, builds an
 * FIntroBandSetup from it, reads the tile header and hands off to DecodeBlocks. DecodeBlocks first
 * reads a coded-block pattern for every macroblock. It then decodes run/value steps through an
 * FIntroBlockReader over the same bytes; each coded block is dequantised through the scan places,
 * gets its DC coefficient from a running predictor and is inverse-transformed, while uncoded
 * blocks are filled flat from that predictor. Afterwards the bit reader is moved to where the
 * block reader stopped, so the tile size and the optional plane checksum can be checked.
 */
#include "Video/IntroBlockReader.h"
#include "Video/IntroDecoder.h"
#include "Video/IntroTables.h"
#include "Video/IntroTransform.h"
#include "Video/RunValueMap.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Where the coefficient at one place of the scan goes and how it is
// dequantised: value x step, plus the offset for a positive value and minus
// it otherwise. Values that pass unscaled have step 1 and offset 0, so the
// block loop needs no branch on the step or the sign.
struct FIntroScanPlace
{
    int32_t Step = 1;
    int32_t Offset = 0;
    // Row-order index into the coefficient array that this scan place writes.
    uint32_t Position = 0;
};

// What the band header decides for every block of the band. A stored
// codebook is used where it is; only one the band brings is held here.
struct FIntroBandSetup
{
    // The run/value map with the band's corrections already applied.
    FRunValueMap Map;
    // Points either into BandCodebook or at a stored codebook, so a Setup must not be copied or
    // moved once it points into its own BandCodebook.
    const FIntroCodebook* Codebook = nullptr;
    std::optional<FIntroCodebook> BandCodebook;
    // Only the first BlockSize * BlockSize entries are filled by SetScanPlaces.
    std::array<FIntroScanPlace, 64> Places;
};

namespace
{
// Capacity of the corrections array; a larger count from the stream is refused before anything is
// written.
constexpr uint32_t MaxCorrections = 61;

using FBandResult = std::expected<void, std::string>;

// Coefficients of one coded block in row order; false with a message.
// Inlined, so that the reader's window stays in registers from block to block.
[[gnu::always_inline]] inline FBandResult DecodeCoefficients(FIntroBlockReader& Reader, const FIntroBandSetup& Setup,
                                                             uint32_t BlockSize, int32_t* Coefficients)
{
    // 64 for 8x8 blocks, 16 for 4x4.
    const int64_t Count = BlockSize * BlockSize;
    // Starting at -1 makes a run of 1 land on scan place 0; runs of 1, 3 and 1 land on places 0, 3
    // and 4.
    int64_t Index = -1;
    for (;;)
    {
        int32_t Run = 0;
        int32_t Value = 0;
        const FIntroBlockReader::EStep Step = Reader.Next(Run, Value);
        if (Step == FIntroBlockReader::EStep::EndOfBlock)
        {
            return {};
        }
        if (Step == FIntroBlockReader::EStep::BadSymbol)
        {
            return std::unexpected(std::string("bad block symbol"));
        }
        Index += Run;
        if (Index < 0 || Index >= Count)
        {
            return std::unexpected(std::string("block runs past its end"));
        }
        const FIntroScanPlace& Place = Setup.Places[static_cast<size_t>(Index)];
        // Value 3 with step 5 and offset 2 gives 17; value -3 gives -17.
        Coefficients[Place.Position] = Value * Place.Step + (Value > 0 ? Place.Offset : -Place.Offset);
    }
}

// The sum of the samples as 16-bit values; only its low 16 bits count, so
// 16-bit lanes that wrap give the same result eight samples at a time.
uint16_t PlaneChecksum(const FIntroPlane& Plane)
{
    // Sums only the first Width samples of each of Height rows, skipping the padding up to Pitch.
    uint16_t Sum = 0;
#if defined(__SSE2__)
    __m128i Lanes = _mm_setzero_si128();
#endif
    for (uint32_t Row = 0; Row < Plane.Height; ++Row)
    {
        const int16_t* Line = Plane.Samples.data() + static_cast<size_t>(Row) * Plane.Pitch;
        uint32_t Column = 0;
#if defined(__SSE2__)
        for (; Column + 8 <= Plane.Width; Column += 8)
        {
            // Each 16-bit lane wraps modulo 65536 like Sum does, so adding the lanes at the end
            // gives the same low 16 bits.
            Lanes = _mm_add_epi16(Lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Line + Column)));
        }
#endif
        // Columns left over when Width is not a multiple of 8, or every column without SSE2.
        for (; Column < Plane.Width; ++Column)
        {
            Sum = static_cast<uint16_t>(Sum + static_cast<uint16_t>(Line[Column]));
        }
    }
#if defined(__SSE2__)
    // _mm_store_si128 needs a 16-byte aligned destination.
    alignas(16) std::array<uint16_t, 8> Parts;
    _mm_store_si128(reinterpret_cast<__m128i*>(Parts.data()), Lanes);
    for (const uint16_t Part : Parts)
    {
        Sum = static_cast<uint16_t>(Sum + Part);
    }
#endif
    return Sum;
}

// Steps are indexed by row-order position, and places by scan order. A step below 2, including 0,
// becomes step 1 with no offset, so such a coefficient passes through unchanged. Any block size
// other than 8 uses the 4x4 scan.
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

// Writes BlockSize rows of BlockSize samples, Pitch samples apart.
void FillBlock(int16_t* Destination, size_t Pitch, uint32_t BlockSize, int16_t Value)
{
    for (uint32_t Row = 0; Row < BlockSize; ++Row)
    {
        std::fill_n(Destination + Row * Pitch, BlockSize, Value);
    }
}
} // namespace

// Header fields are read strictly in stream order. Corrections and the map index are read before
// the map is built, and the tile header comes after the scan places are set.
FBandResult FIntroDecoder::DecodeBand(FIntroBitReader& Reader, FIntroPlane& Plane, uint32_t PictureFlags)
{
    // Bits 0x01 and 0x04 are refused, 0x10 brings corrections, 0x20 an extension, 0x40 a map index
    // and 0x80 a codebook descriptor.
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

    // Held until the map is built, because the map index comes after the corrections in the
    // stream.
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
            // First is read before the second byte of the pair.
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
        // BandCodebook lives inside Setup, so the pointer stays valid as long as Setup stays where
        // it is.
        Setup.Codebook = &Setup.BandCodebook.emplace(std::move(*Codebook));
    }
    else
    {
        // Stored returns a reference to a local static, which outlives the band.
        Setup.Codebook = &FIntroCodebook::Stored(IntroTables::DefaultBlockCodebook);
    }

    std::optional<uint16_t> ExpectedChecksum;
    // One bit says whether a 16-bit checksum follows.
    if (Reader.ReadBit())
    {
        ExpectedChecksum = static_cast<uint16_t>(Reader.ReadBits(16));
    }
    // A quantiser of 0 to 31.
    const uint32_t Quantiser = Reader.ReadBits(5);
    if (BandFlags & 0x20)
    {
        // The extension starts on a byte boundary.
        Reader.Align();
        Reader.SkipExtension();
    }
    Reader.Align();

    Setup.Map = BuildRunValueMap(MapIndex);
    // The swaps are applied in the order read, so a later swap sees the result of earlier ones.
    for (uint32_t Index = 0; Index < CorrectionCount; ++Index)
    {
        SwapRunValueSymbols(Setup.Map, Corrections[Index].first, Corrections[Index].second);
    }
    SetScanPlaces(Setup.Places, Plane.BlockSize, Quantiser);

    // Byte-aligned by the Align above, and taken before the tile's flag bits so that the tile size
    // includes its own header.
    const uint64_t TileStart = Reader.Position();
    if (Reader.ReadBit())
    {
        return std::unexpected(std::string("empty tile"));
    }
    uint32_t TileSize = 0;
    // A size byte of 255 means a 24-bit size follows, so 255 and then 1000 give 1000. A size of 0,
    // coded or absent, is not checked.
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
    // The size is counted in bytes from TileStart to the aligned end; starting at bit 800 and
    // ending at bit 1600 gives 100. IsPastEnd catches reads beyond the data, which yield zero
    // bits.
    if (Reader.IsPastEnd() || (TileSize != 0 && TileSize != (Reader.Position() - TileStart) / 8))
    {
        return std::unexpected(std::string("tile size mismatch"));
    }

    if (ExpectedChecksum)
    {
        // Computed over the finished plane, so the plane is already written when a mismatch is
        // reported.
        const uint16_t Computed = PlaneChecksum(Plane);
        if (Computed != *ExpectedChecksum)
        {
            return std::unexpected(fmt::format("band checksum {:#06x}, expected {:#06x}", Computed, *ExpectedChecksum));
        }
    }
    return {};
}

// Macroblock columns come from Pitch and rows from PaddedHeight, so the padding is decoded too.
// All patterns precede all block symbols.
FBandResult FIntroDecoder::DecodeBlocks(FIntroBitReader& Reader, FIntroPlane& Plane, const FIntroBandSetup& Setup)
{
    const uint32_t BlockSize = Plane.BlockSize;
    const uint32_t MacroblockSize = Plane.MacroblockSize;
    const uint32_t Columns = Plane.Pitch / MacroblockSize;
    const uint32_t Rows = Plane.PaddedHeight / MacroblockSize;
    const bool bSingleBlock = MacroblockSize == BlockSize;
    // Four blocks per macroblock are placed 2x2: Block & 1 picks the column and Block >> 1 the
    // row.
    const uint32_t BlocksPerMacroblock = bSingleBlock ? 1 : 4;

    BlockPatterns.resize(static_cast<size_t>(Columns) * Rows);
    for (uint8_t& Pattern : BlockPatterns)
    {
        // Each macroblock starts with a bit that must be 0.
        if (Reader.ReadBit())
        {
            return std::unexpected(std::string("empty macroblock in an intra picture"));
        }
        // Bit b of the pattern set means block b is coded.
        Pattern = static_cast<uint8_t>(Reader.ReadBits(bSingleBlock ? 1 : 4));
    }
    Reader.Align();

    // Starts at the aligned position; Reader itself is not advanced until the end of the band.
    FIntroBlockReader Symbols(Reader.Bytes(), Reader.Position(), *Setup.Codebook, Setup.Map);
    const size_t Pitch = Plane.Pitch;
    // Carries the DC value across all coded blocks of the band in raster order.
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
                    // Halves the signed predictor, rounding up: 7 gives 4 and -7 gives -3.
                    const int64_t Flat = (static_cast<int64_t>(static_cast<int32_t>(Predictor)) + 1) >> 1;
                    FillBlock(Destination, Pitch, BlockSize, static_cast<int16_t>(Flat));
                    continue;
                }
                // Sizes known here become a few wide stores instead of a call.
                if (BlockSize == 8)
                {
                    // Only coded places are written, so the rest must start at zero.
                    Coefficients.fill(0);
                }
                else
                {
                    std::fill_n(Coefficients.begin(), 16, 0);
                }
                if (auto Decoded = DecodeCoefficients(Symbols, Setup, BlockSize, Coefficients.data()); !Decoded)
                {
                    return Decoded;
                }
                // The decoded DC is a difference: predictor 100 and DC -4 give 96, which becomes
                // the block's DC.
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
    // Moves Reader to where the block symbols ended, so the caller's tile size check measures the
    // whole tile.
    Reader.SkipBits(Symbols.Position() - Reader.Position());
    return {};
}
