/*
 * Builds RIFF WAVE files by appending whole chunks to one buffer. Build then wraps that buffer in
 * the RIFF header. Chunks appear in the order they were added, so tests can place "data" before
 * "fmt " or add unknown chunks. MakePcmWav is the usual format-then-data case.
 */
#include "Support/WavBuilder.h"

#include "Core/LittleEndian.h"

namespace Fixture
{
FWavBuilder& FWavBuilder::Format(uint16_t FormatTag, uint16_t Channels, uint32_t SampleRate, uint16_t Bits)
{
    // With 2 channels at 16 bits and 44100 Hz, the block align is 4 and the byte rate is 176400.
    const uint16_t BlockAlign = static_cast<uint16_t>(Channels * (Bits / 8));
    std::vector<uint8_t> Body;
    AppendU16(Body, FormatTag);
    AppendU16(Body, Channels);
    AppendU32(Body, SampleRate);
    AppendU32(Body, SampleRate * BlockAlign);
    AppendU16(Body, BlockAlign);
    AppendU16(Body, Bits);
    return Chunk("fmt ", Body);
}

FWavBuilder& FWavBuilder::Data(std::span<const uint8_t> Pcm)
{
    return Chunk("data", Pcm);
}

FWavBuilder& FWavBuilder::Chunk(std::string_view Id, std::span<const uint8_t> Body)
{
    // Only the first four characters of Id are written.
    Chunks.insert(Chunks.end(), Id.begin(), Id.begin() + 4);
    // The size field gives the body length without its pad byte.
    AppendU32(Chunks, static_cast<uint32_t>(Body.size()));
    Chunks.insert(Chunks.end(), Body.begin(), Body.end());
    // An odd body gets one zero pad byte, so the next chunk starts at an even offset.
    if (Body.size() % 2 != 0)
    {
        Chunks.push_back(0);
    }
    return *this;
}

std::vector<uint8_t> FWavBuilder::Build() const
{
    std::vector<uint8_t> File{'R', 'I', 'F', 'F'};
    // The RIFF size counts the "WAVE" tag plus every chunk, padding included.
    AppendU32(File, static_cast<uint32_t>(4 + Chunks.size()));
    File.insert(File.end(), {'W', 'A', 'V', 'E'});
    File.insert(File.end(), Chunks.begin(), Chunks.end());
    return File;
}

std::vector<uint8_t> MakePcmWav(uint16_t Channels, uint32_t SampleRate, uint16_t Bits, std::span<const uint8_t> Pcm)
{
    return FWavBuilder().Format(1, Channels, SampleRate, Bits).Data(Pcm).Build();
}

std::vector<uint8_t> Pcm16(std::span<const int16_t> Samples)
{
    std::vector<uint8_t> Bytes;
    for (const int16_t Sample : Samples)
    {
        AppendU16(Bytes, static_cast<uint16_t>(Sample));
    }
    return Bytes;
}

std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> Samples)
{
    return Pcm16(std::span<const int16_t>(Samples.begin(), Samples.size()));
}
} // namespace Fixture
