/*
 * Turns PCM sound into float samples, both from RIFF WAVE files and from the SND_ records of a GAF
 * sound entry, and writes a sample back as a 16-bit record. Each SND_ record is a 36-byte head
 * followed by its PCM bytes; the head holds the data size, rate, bits, channels and frame count.
 * The records follow one another with no gaps in stream 1 of the entry. Every reader passes
 * through PcmToSample, which checks both the layout and the length. EncodeGafSound splices a
 * rebuilt record over the old one, so the records after it move by its change in size.
 */
#include "Resources/SoundSamples.h"

#include "Resources/GafContainer.h"
#include "Resources/LittleEndian.h"

#include <algorithm>
#include <cmath>

namespace
{
// Head fields used here: tag at 0, data size at 4, sample rate at 20, bits at 24, channels at 28
// and frame count at 32.
constexpr size_t SoundHeadSize = 36;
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
    // Eight-bit samples are unsigned around 128, so 0 gives -1 and 255 gives 0.9921875.
    // Sixteen-bit samples are signed, low byte first, and are divided by 32768.
    std::vector<float> Values(Count);
    if (Bits == 8)
    {
        for (size_t Index = 0; Index < Count; ++Index)
            Values[Index] = (static_cast<int>(Pcm[Index]) - 128) / 128.0f;
    }
    else
    {
        for (size_t Index = 0; Index < Count; ++Index)
            Values[Index] = static_cast<int16_t>(ReadU16(Pcm, 2 * Index)) / 32768.0f;
    }
    return Values;
}

// Compares the four bytes at Offset; callers make sure these bytes lie inside File.
bool HasWavTag(std::span<const uint8_t> File, size_t Offset, const char (&Tag)[5])
{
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
    // The fmt body holds the format tag at 0, channels at 2, rate at 4 and bits per sample at 14.
    return {ReadU16(Body, 0), ReadU16(Body, 2), ReadU32(Body, 4), ReadU16(Body, 14)};
}

std::optional<Sound::FSample> DecodeWavData(std::span<const uint8_t> Body, const std::optional<FWavFormat>& Format)
{
    // A data chunk that comes before any fmt chunk, or that is not PCM, yields nothing.
    if (!Format || Format->Tag != WavFormatPcm || Format->Bits == 0)
        return std::nullopt;
    // Only whole frames count. At 16-bit stereo a frame is 4 bytes, so 1002 bytes give 250 frames
    // and the last 2 bytes are ignored.
    const uint32_t FrameBytes = (Format->Bits / 8u) * Format->Channels;
    // Depths under 8 bits give zero bytes a frame, and the division below would then be by zero.
    if (FrameBytes == 0)
        return std::nullopt;
    return PcmToSample(Body, Format->SampleRate, Format->Bits, Format->Channels, Body.size() / FrameBytes);
}

// One SND_ record at Offset: its size checks, then its samples.
std::optional<Sound::FSample> DecodeSoundRecord(std::span<const uint8_t> Stream, size_t Offset, size_t& Next)
{
    // Callers pass an Offset inside the stream, so the subtraction cannot wrap.
    if (Stream.size() - Offset < SoundHeadSize || ReadU32(Stream, Offset) != GafTagSnd)
        return std::nullopt;
    const uint32_t DataSize = ReadU32(Stream, Offset + 4);
    if (DataSize > Stream.size() - Offset - SoundHeadSize)
        return std::nullopt;
    // The next record begins right after this one's data, with nothing in between.
    Next = Offset + SoundHeadSize + DataSize;
    // The frame count comes from the head, not from the data size; PcmToSample fails when the data
    // is too short for it.
    return PcmToSample(Stream.subspan(Offset + SoundHeadSize, DataSize), ReadU32(Stream, Offset + 20),
                       ReadU32(Stream, Offset + 24), ReadU32(Stream, Offset + 28), ReadU32(Stream, Offset + 32));
}

// Where record Index begins and ends, or nothing when a record up to and
// including it does not fit.
std::optional<std::pair<size_t, size_t>> FindSoundRecord(std::span<const uint8_t> Stream, uint64_t Index)
{
    // Walks the records by their data sizes alone and does not check their tags. An Index past the
    // last record ends the walk at the stream's end, where fewer than 36 bytes remain.
    size_t Offset = 0;
    for (uint64_t Record = 0;; ++Record)
    {
        if (Stream.size() - Offset < SoundHeadSize)
            return std::nullopt;
        const uint32_t DataSize = ReadU32(Stream, Offset + 4);
        if (DataSize > Stream.size() - Offset - SoundHeadSize)
            return std::nullopt;
        const size_t End = Offset + SoundHeadSize + DataSize;
        if (Record == Index)
            return std::pair{Offset, End};
        Offset = End;
    }
}

int16_t ToPcm16(float Value)
{
    if (std::isnan(Value))
        return 0;
    // Values are scaled by 32768 and clamped, so 1.0 gives 32767 and -1.0 gives -32768; NaN, which
    // clamp cannot order, becomes silence.
    const double Scaled = std::round(static_cast<double>(Value) * 32768.0);
    return static_cast<int16_t>(std::clamp(Scaled, -32768.0, 32767.0));
}

std::vector<uint8_t> EncodePcm16(const std::vector<float>& Samples)
{
    std::vector<uint8_t> Pcm;
    Pcm.reserve(2 * Samples.size() + 2);
    for (const float Value : Samples)
        AppendU16(Pcm, static_cast<uint16_t>(ToPcm16(Value)));
    // Data is padded with zeros to a multiple of 4 bytes: 3 samples give 6 bytes, which are stored
    // as 8.
    Pcm.resize((Pcm.size() + 3) & ~size_t{3}, 0);
    return Pcm;
}
} // namespace

std::optional<Sound::FSample> PcmToSample(std::span<const uint8_t> Pcm, uint32_t SampleRate, uint32_t Bits,
                                          uint32_t Channels, uint64_t Frames)
{
    if (!IsPcmLayout(SampleRate, Bits, Channels))
        return std::nullopt;
    // Bytes beyond the last whole sample, and samples beyond Frames, are ignored.
    const uint64_t WholeSamples = Pcm.size() / (Bits / 8);
    // Frames is checked before it is multiplied, so a huge count cannot wrap.
    if (Frames > WholeSamples / Channels)
        return std::nullopt;
    const size_t Count = static_cast<size_t>(Frames * Channels);
    return Sound::FSample{SampleRate, Channels, ConvertPcm(Pcm, Bits, Count)};
}

std::optional<Sound::FSample> ReadWav(std::span<const uint8_t> File)
{
    if (File.size() < 12 || !HasWavTag(File, 0, "RIFF") || !HasWavTag(File, 8, "WAVE"))
        return std::nullopt;
    std::optional<FWavFormat> Format;
    size_t Offset = 12;
    // Offset can pass the size by the pad byte of an odd-sized last chunk, so it is compared first
    // to keep the subtraction from wrapping.
    while (Offset <= File.size() && File.size() - Offset >= WavChunkHeadSize)
    {
        const uint32_t Size = ReadU32(File, Offset + 4);
        if (Size > File.size() - Offset - WavChunkHeadSize)
            return std::nullopt;
        const auto Body = File.subspan(Offset + WavChunkHeadSize, Size);
        // The first data chunk ends the walk and uses the last fmt chunk seen before it.
        if (HasWavTag(File, Offset, "data"))
            return DecodeWavData(Body, Format);
        if (HasWavTag(File, Offset, "fmt "))
            Format = Size >= WavFormatSize ? std::optional(ReadWavFormat(Body)) : std::nullopt;
        Offset += WavChunkHeadSize + Size + (Size & 1);
    }
    return std::nullopt;
}

std::optional<std::vector<Sound::FSample>> DecodeGafSounds(std::span<const uint8_t> File)
{
    const auto Entry = FindGafEntry(File, GafTagSmp);
    if (!Entry)
        return std::nullopt;
    // Records fill stream 1 from end to end, and a single bad record fails the whole list.
    const std::span<const uint8_t> Stream = Entry->Streams[1];
    std::vector<Sound::FSample> Sounds;
    for (size_t Offset = 0; Offset < Stream.size();)
    {
        // Offset serves both as the record's start and, through Next, as where the next record
        // begins.
        auto Sound = DecodeSoundRecord(Stream, Offset, Offset);
        if (!Sound)
            return std::nullopt;
        Sounds.push_back(std::move(*Sound));
    }
    return Sounds;
}

bool EncodeGafSound(std::vector<uint8_t>& Stream, uint64_t Index, const Sound::FSample& Sample)
{
    const auto Record = FindSoundRecord(Stream, Index);
    // Zero channels are refused because the frame count is divided by them.
    if (!Record || Sample.Channels == 0)
        return false;
    const auto [Begin, End] = *Record;
    const std::vector<uint8_t> Pcm = EncodePcm16(Sample.Samples);
    // The old head is reused, so its tag and the bytes between the size and the rate stay as they
    // were.
    std::vector<uint8_t> Head(Stream.begin() + static_cast<ptrdiff_t>(Begin),
                              Stream.begin() + static_cast<ptrdiff_t>(Begin + SoundHeadSize));
    // The stored size includes the padding, while the frame count leaves out the samples of an
    // unfinished last frame.
    WriteU32At(Head, 4, static_cast<uint32_t>(Pcm.size()));
    WriteU32At(Head, 20, Sample.SampleRate);
    WriteU32At(Head, 24, 16);
    WriteU32At(Head, 28, Sample.Channels);
    WriteU32At(Head, 32, static_cast<uint32_t>(Sample.Samples.size() / Sample.Channels));
    Head.insert(Head.end(), Pcm.begin(), Pcm.end());
    // Erasing and then inserting lets the stream grow or shrink by the change in size, and the
    // later records move with it.
    Stream.erase(Stream.begin() + static_cast<ptrdiff_t>(Begin), Stream.begin() + static_cast<ptrdiff_t>(End));
    Stream.insert(Stream.begin() + static_cast<ptrdiff_t>(Begin), Head.begin(), Head.end());
    return true;
}
