/*
 * Decodes uncompressed audio into float samples. ReadWav walks the RIFF chunks, keeping the latest
 * fmt chunk and decoding the first data chunk with it. PcmToSample checks the layout and the frame
 * count against the bytes before ConvertPcm maps each sample to a float from -1 up to just below
 * 1. Only PCM tag 1, 8 or 16 bits, and one or two channels are accepted.
 */
#include "Resources/Audio/SoundSamples.h"

#include "Core/LittleEndian.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr size_t WavChunkHeadSize = 8;
constexpr size_t WavFormatSize = 16;
constexpr uint16_t WavFormatPcm = 1;

bool IsPcmLayout(uint32_t SampleRate, uint32_t Bits, uint32_t Channels)
{
    return (Bits == 8 || Bits == 16) && (Channels == 1 || Channels == 2) && SampleRate != 0;
}

// Converts Count samples; the caller has checked that the bytes hold them.
std::vector<float> ConvertPcm(std::span<const uint8_t> Pcm, uint32_t Bits, size_t Count)
{
    std::vector<float> Values(Count);
    if (Bits == 8)
    {
        for (size_t Index = 0; Index < Count; ++Index)
        {
            // 8-bit samples are unsigned around 128: 0 gives -1.0, 128 gives 0, and 255 gives
            // 0.9921875.
            Values[Index] = (static_cast<int>(Pcm[Index]) - 128) / 128.0f;
        }
    }
    else
    {
        for (size_t Index = 0; Index < Count; ++Index)
        {
            // 16-bit samples are signed little-endian: -32768 gives -1.0 and 16384 gives 0.5.
            Values[Index] = static_cast<int16_t>(ReadU16(Pcm, 2 * Index)) / 32768.0f;
        }
    }
    return Values;
}

bool HasWavTag(std::span<const uint8_t> File, size_t Offset, const char (&Tag)[5])
{
    // Callers have checked that four bytes exist at Offset.
    return std::equal(Tag, Tag + 4, File.begin() + static_cast<ptrdiff_t>(Offset));
}

struct FWavFormat
{
    uint16_t Tag = 0;
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint16_t Bits = 0;
};

FWavFormat ReadWavFormat(std::span<const uint8_t> Body)
{
    // These are the format tag, channel count, sample rate and bits per sample of a WAV fmt body;
    // the byte rate and block alignment between them are not read.
    return {ReadU16(Body, 0), ReadU16(Body, 2), ReadU32(Body, 4), ReadU16(Body, 14)};
}

std::optional<Sound::FSample> DecodeWavData(std::span<const uint8_t> Body, const std::optional<FWavFormat>& Format)
{
    if (!Format || Format->Tag != WavFormatPcm || Format->Bits == 0)
    {
        return std::nullopt;
    }
    // For example, 16-bit stereo gives 4 bytes a frame. Bits below 8 give 0, which is refused.
    const uint32_t FrameBytes = (Format->Bits / 8u) * Format->Channels;
    if (FrameBytes == 0)
    {
        return std::nullopt;
    }
    // Only whole frames are taken; a trailing partial frame is dropped.
    return PcmToSample(Body, Format->SampleRate, Format->Bits, Format->Channels, Body.size() / FrameBytes);
}

} // namespace

std::optional<Sound::FSample> PcmToSample(std::span<const uint8_t> Pcm, uint32_t SampleRate, uint32_t Bits,
                                          uint32_t Channels, uint64_t Frames)
{
    if (!IsPcmLayout(SampleRate, Bits, Channels))
    {
        return std::nullopt;
    }
    const uint64_t WholeSamples = Pcm.size() / (Bits / 8);
    // Frames is checked before it is multiplied, so a huge count cannot wrap.
    if (Frames > WholeSamples / Channels)
    {
        return std::nullopt;
    }
    const size_t Count = static_cast<size_t>(Frames * Channels);
    return Sound::FSample{SampleRate, Channels, ConvertPcm(Pcm, Bits, Count)};
}

std::optional<Sound::FSample> ReadWav(std::span<const uint8_t> File)
{
    if (File.size() < 12 || !HasWavTag(File, 0, "RIFF") || !HasWavTag(File, 8, "WAVE"))
    {
        return std::nullopt;
    }
    std::optional<FWavFormat> Format;
    size_t Offset = 12;
    // Offset is checked against the size before the subtraction, so the subtraction cannot wrap.
    while (Offset <= File.size() && File.size() - Offset >= WavChunkHeadSize)
    {
        const uint32_t Size = ReadU32(File, Offset + 4);
        if (Size > File.size() - Offset - WavChunkHeadSize)
        {
            return std::nullopt;
        }
        const auto Body = File.subspan(Offset + WavChunkHeadSize, Size);
        if (HasWavTag(File, Offset, "data"))
        {
            // A data chunk before any valid fmt chunk fails, and the first data chunk ends the
            // scan either way.
            return DecodeWavData(Body, Format);
        }
        if (HasWavTag(File, Offset, "fmt "))
        {
            // A fmt chunk shorter than 16 bytes clears any earlier format.
            Format = Size >= WavFormatSize ? std::optional(ReadWavFormat(Body)) : std::nullopt;
        }
        // Chunks of odd size carry one pad byte: a 7-byte chunk advances 8 + 7 + 1 = 16 bytes.
        Offset += WavChunkHeadSize + Size + (Size & 1);
    }
    return std::nullopt;
}
