#pragma once

// Bitmaps, sprites, animations and animation names of GAF files: the BMP_
// records of a bitmap stream and the "GOB_", "ANM_" and "NAM_" entries.

#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class FResourceArchive;

// Every BMP_ record of a bitmap stream ("GOB_" stream 1, or "BLK_"), with
// X and Y left 0.
std::optional<std::vector<FBitmap>> DecodeGafBitmaps(std::span<const uint8_t> Stream);

// The file's "GOB_" bitmaps with their offsets from the sprite records.
std::optional<std::vector<FBitmap>> DecodeGafSprites(std::span<const uint8_t> File);

// The file's animations with their names and the file's shared sound list.
// No frame may show a bitmap above BitmapCount.
std::optional<std::vector<FGafAnimation>> DecodeGafAnimations(std::span<const uint8_t> File, uint64_t BitmapCount);

// Bitmaps and animations of one GAF file of the archive.
std::optional<FGafSprites> LoadGafSprites(const FResourceArchive& Archive, std::string_view Name);
