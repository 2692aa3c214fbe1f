#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What the intro player needs of an AVI file. Pictures are views into the
// caller's bytes, which must outlive this value.
struct FAviFile
{
    uint32_t MicrosecondsPerFrame = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t VideoCompression = 0;                  // four characters read little-endian, e.g. "IV50"
    std::vector<std::span<const uint8_t>> Pictures; // an empty view repeats the picture before it
    uint16_t AudioFormatTag = 0;
    std::vector<uint8_t> AudioBytes;
};

// Four characters as the 32-bit word they form in a little-endian file.
constexpr uint32_t FourCc(const char (&Text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(Text[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(Text[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(Text[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(Text[3])) << 24);
}

// Nothing when the bytes are not an AVI file this reader accepts.
std::optional<FAviFile> ReadAvi(std::span<const uint8_t> Bytes);
// The same, with the reason for a refusal ("AVI: ...").
std::expected<FAviFile, std::string> ReadAviChecked(std::span<const uint8_t> Bytes);
