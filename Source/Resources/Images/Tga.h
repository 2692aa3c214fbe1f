#pragma once

// True-colour TGA pictures (uncompressed and run-length, 16, 24 and 32 bits)
// as the slide show and the story screens store them.

#include "Resources/Gaf/GafTypes.h"
#include "Resources/Images/ImageRgba.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The picture with rows top to bottom and alpha 255; an empty optional for
// anything that is not a well-formed picture of 1 to 4096 pixels a side.
std::optional<FImageRgba> ReadTga(std::span<const uint8_t> File);

// The picture as an RGB555 bitmap without key colour.
std::optional<FBitmap> LoadTgaBitmap(std::span<const uint8_t> File);

// A new file for the image in the layout of the file it replaces: the same
// packing, depth class, image ID, origins, descriptor and footer, so that
// an unedited picture is written back as it was.
std::optional<std::vector<uint8_t>> EncodeTgaLikeSource(const FImageRgba& Image, std::span<const uint8_t> Existing);
