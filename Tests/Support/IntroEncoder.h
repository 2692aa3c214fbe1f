#pragma once

// Test-side encoder for intro pictures: turns known planes into a valid
// intra picture of the film's bitstream, so decode(encode(planes)) can be
// compared with the planes. Lower layers let tests write any field by hand.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Fixture
{
// Bits least significant first within each byte, like the decoder reads them.
class FIntroBitWriter
{
public:
    void WriteBits(uint32_t Value, uint32_t Count);
    void WriteBitsMsbFirst(uint32_t Value, uint32_t Count);
    void Align();
    void AppendBytes(std::span<const uint8_t> Bytes); // the writer must be aligned
    uint64_t BitCount() const { return Bits; }
    const std::vector<uint8_t>& Bytes() const { return Data; }

private:
    std::vector<uint8_t> Data;
    uint64_t Bits = 0;
};

// Unpadded planes: Y is Width x Height, V and U are a quarter of that
// rounded up, each stored at its own width.
struct FIntroPlanes
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<int16_t> Y;
    std::vector<int16_t> V;
    std::vector<int16_t> U;

    uint32_t ChromaWidth() const { return (Width + 3) >> 2; }
    uint32_t ChromaHeight() const { return (Height + 3) >> 2; }
    uint32_t PlaneWidth(uint32_t Plane) const { return Plane == 0 ? Width : ChromaWidth(); }
    uint32_t PlaneHeight(uint32_t Plane) const { return Plane == 0 ? Height : ChromaHeight(); }
    const std::vector<int16_t>& Plane(uint32_t Index) const { return Index == 0 ? Y : Index == 1 ? V : U; }
    std::vector<int16_t>& Plane(uint32_t Index) { return Index == 0 ? Y : Index == 1 ? V : U; }
};

// Sample(plane 0..2, x, y) fills every plane.
FIntroPlanes MakeIntroPlanes(uint32_t Width, uint32_t Height,
                             const std::function<int16_t(uint32_t, uint32_t, uint32_t)>& Sample);

// The coded content of one band: a block pattern per macroblock (row by row)
// and the block symbols of every coded block in order, end of block included.
struct FIntroBandCode
{
    std::vector<uint8_t> Patterns;
    std::vector<std::vector<uint32_t>> Blocks;
    std::optional<uint16_t> Checksum;
};

struct FIntroBandOptions
{
    uint32_t Quantiser = 0;                             // 5 bits
    std::optional<uint32_t> RunValueMap;                // 0..7, sent when set, else the default map 8
    std::optional<uint32_t> StoredCodebook;             // 0..6, sent when set
    std::optional<std::vector<uint8_t>> CustomCodebook; // row widths, sent as selector 7
    std::vector<std::pair<uint8_t, uint8_t>> Corrections;
    std::optional<uint32_t> CorrectionCount; // sent instead of the real count
    uint32_t ExtraFlags = 0;                 // or-ed into the band flags (0x01, 0x04, 0x20)
    bool bTileSize = true;
    std::optional<uint32_t> TileSize; // sent instead of the real size
    bool bEmptyTile = false;
    bool bEmptyMacroblock = false; // marks the first macroblock empty
    int32_t ChecksumError = 0;     // added to the real checksum
};

struct FIntroPictureOptions
{
    uint32_t StartCode = 0x1F;
    uint32_t PictureType = 0;
    uint32_t PictureNumber = 0;
    uint32_t GopFlags = 0;
    uint32_t LumaLevels = 0;
    uint32_t ChromaLevels = 0;
    uint32_t SizeIndex = 15;
    bool bLumaSmallBlocks = false;
    bool bChromaSmallBlocks = true;
    // Macroblocks of one block instead of four. Real films have 16x16 luma
    // macroblocks of four blocks and 4x4 chroma macroblocks of one block, so
    // that every plane has as many macroblocks as the luma plane.
    bool bLumaSingleBlockMacroblocks = false;
    bool bChromaSingleBlockMacroblocks = true;
    uint32_t ExtendedTransform = 0;
    bool bGopExtensionWords = false;
    uint32_t PictureFlags = 0;
    bool bChecksums = true;
    bool bEscapeEverything = false; // every coefficient through the escape
    std::array<FIntroBandOptions, 3> Bands;
};

// Header sizes come from Width and Height; the bands are written as given.
std::vector<uint8_t> EncodeIntroBands(uint32_t Width, uint32_t Height, const std::array<FIntroBandCode, 3>& Bands,
                                      const FIntroPictureOptions& Options = {});

// Quantises the planes and writes the picture; Reconstruction (when given)
// receives the planes as the decoder will produce them.
std::vector<uint8_t> EncodeIntroPicture(const FIntroPlanes& Planes, const FIntroPictureOptions& Options = {},
                                        FIntroPlanes* Reconstruction = nullptr);
} // namespace Fixture
