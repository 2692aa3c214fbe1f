#pragma once

// TGA files for tests, written independently of the game's encoder so that
// the reader is checked against a second implementation of the format.

#include "Resources/Images/ImageRgba.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fixture
{
struct FTgaOptions
{
    // 2 uncompressed, 10 run-length.
    uint8_t Type = 2;
    // 16, 24 or 32.
    uint8_t Depth = 24;
    bool bTopDown = false;
    std::string ImageId;
    uint16_t XOrigin = 0;
    uint16_t YOrigin = 0;
    // Descriptor bits other than the top-down bit (the alpha bit count).
    uint8_t DescriptorExtra = 0;
    // Bit 15 of every 16-bit value.
    bool bAttribute = false;
    // Appends a TGA 2.0 footer with this extension offset.
    bool bFooter = false;
    uint32_t ExtensionOffset = 0;
};

// An image whose pixels differ from one another (with alpha 255), or one of
// a few colours repeated in short runs when bRuns is set.
FImageRgba MakeTestImage(uint32_t Width, uint32_t Height, bool bRuns = false);

// An image exactly as a file of the given depth can hold it: 16-bit
// components are quantised to 5 bits and expanded back.
FImageRgba QuantiseForDepth(const FImageRgba& Image, uint8_t Depth);

// The whole file. Run-length packets may cross row ends, as other tools
// write them; 32-bit values carry the image's alpha in the fourth byte.
std::vector<uint8_t> BuildTga(const FImageRgba& Image, const FTgaOptions& Options = {});

// The 18-byte header and image ID alone, for hand-made pixel data.
std::vector<uint8_t> BuildTgaHeader(uint32_t Width, uint32_t Height, const FTgaOptions& Options = {});
} // namespace Fixture
