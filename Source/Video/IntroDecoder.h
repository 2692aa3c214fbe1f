#pragma once

#include "Video/IntroBitReader.h"

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

struct FIntroBandSetup;

// One picture plane in signed samples; the value shown is sample + 128.
struct FIntroPlane
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Pitch = 0;        // width rounded up to the macroblock size
    uint32_t PaddedHeight = 0; // height rounded up likewise
    uint32_t BlockSize = 0;
    uint32_t MacroblockSize = 0;
    std::vector<int16_t> Samples; // Pitch x PaddedHeight, row by row
};

// Decodes the intra pictures of the intro film into Y, V and U planes (V and
// U at a quarter of the width and height). The planes stay from picture to
// picture, so an empty chunk repeats the last one.
class FIntroDecoder
{
public:
    // No side of a decoded picture may exceed this, whatever the film claims.
    static constexpr uint32_t MaxPictureSide = 2048;

    FIntroDecoder() = default;
    // The film's own header size is the tighter bound when the caller knows it.
    FIntroDecoder(uint32_t MaxWidth, uint32_t MaxHeight);

    std::expected<void, std::string> DecodePicture(std::span<const uint8_t> Chunk);

    const std::array<FIntroPlane, 3>& GetPlanes() const { return Planes; }
    const FIntroPlane& GetPlane(size_t Index) const { return Planes[Index]; }
    bool HasPicture() const { return bHasPicture; }

private:
    std::expected<void, std::string> DecodeGopHeader(FIntroBitReader& Reader, std::array<FIntroPlane, 3>& Target);
    std::expected<void, std::string> DecodeBand(FIntroBitReader& Reader, FIntroPlane& Plane, uint32_t PictureFlags);
    std::expected<void, std::string> DecodeBlocks(FIntroBitReader& Reader, FIntroPlane& Plane,
                                                  const FIntroBandSetup& Setup);

    std::array<FIntroPlane, 3> Planes;
    bool bHasPicture = false;
    uint32_t MaxWidth = MaxPictureSide;
    uint32_t MaxHeight = MaxPictureSide;
    std::vector<uint8_t> BlockPatterns; // coded-block pattern of every macroblock of a band
};
