#pragma once

// Builds WAV files chunk by chunk, so tests can also write odd layouts:
// chunks in any order, odd sizes with their pad byte, short "fmt " bodies.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace Fixture
{
class FWavBuilder
{
public:
    // A "fmt " chunk of 16 bytes; the byte rate and block align follow.
    FWavBuilder& Format(uint16_t FormatTag, uint16_t Channels, uint32_t SampleRate, uint16_t Bits);
    FWavBuilder& Data(std::span<const uint8_t> Pcm);
    // Any chunk; an odd-sized body is followed by its pad byte.
    FWavBuilder& Chunk(std::string_view Id, std::span<const uint8_t> Body);
    std::vector<uint8_t> Build() const;

private:
    std::vector<uint8_t> Chunks;
};

// A PCM WAV file holding the given samples.
std::vector<uint8_t> MakePcmWav(uint16_t Channels, uint32_t SampleRate, uint16_t Bits, std::span<const uint8_t> Pcm);

// Little-endian bytes of 16-bit samples.
std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> Samples);
std::vector<uint8_t> Pcm16(std::span<const int16_t> Samples);
} // namespace Fixture
