/*
 * Reads and rewrites the SND_ sound records in stream 1 of a GAF file's "SMP_" entry. Each record
 * is a 36-byte head followed by the PCM data whose size its word at +4 gives. Records lie back to
 * back, so record n is found only by walking every record before it. DecodeGafSounds hands each
 * record's data and format words to PcmToSample. EncodeGafSound turns float samples into 16-bit
 * PCM and splices a rebuilt record over the old one.
 */
#include "Resources/Gaf/GafSounds.h"

#include "Core/LittleEndian.h"
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafContainer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr size_t SoundHeadSize = 36;

// One SND_ record at Offset: its size checks, then its samples.
std::optional<Sound::FSample> DecodeSoundRecord(std::span<const uint8_t> Stream, size_t Offset, size_t& Next)
{
    // The only caller passes Offset below Stream.size(), so the subtraction cannot wrap. The words
    // at +20 to +32 are the ones EncodeGafSound fills with sample rate, 16, channel count and
    // frame count.
    if (Stream.size() - Offset < SoundHeadSize || ReadU32(Stream, Offset) != GafTagSnd)
    {
        return std::nullopt;
    }
    const uint32_t DataSize = ReadU32(Stream, Offset + 4);
    if (DataSize > Stream.size() - Offset - SoundHeadSize)
    {
        return std::nullopt;
    }
    // Next is set only on success. DecodeGafSounds passes its own Offset as Next, which works
    // because Offset here is a separate copy.
    Next = Offset + SoundHeadSize + DataSize;
    return PcmToSample(Stream.subspan(Offset + SoundHeadSize, DataSize), ReadU32(Stream, Offset + 20),
                       ReadU32(Stream, Offset + 24), ReadU32(Stream, Offset + 28), ReadU32(Stream, Offset + 32));
}

// Where record Index begins and ends, or nothing when a record up to and
// including it does not fit.
std::optional<std::pair<size_t, size_t>> FindSoundRecord(std::span<const uint8_t> Stream, uint64_t Index)
{
    size_t Offset = 0;
    for (uint64_t Record = 0;; ++Record)
    {
        // An Index past the last record ends here, once Offset reaches the stream's end and fewer
        // than 36 bytes remain.
        if (Stream.size() - Offset < SoundHeadSize)
        {
            return std::nullopt;
        }
        const uint32_t DataSize = ReadU32(Stream, Offset + 4);
        if (DataSize > Stream.size() - Offset - SoundHeadSize)
        {
            return std::nullopt;
        }
        const size_t End = Offset + SoundHeadSize + DataSize;
        if (Record == Index)
        {
            return std::pair{Offset, End};
        }
        Offset = End;
    }
}

int16_t ToPcm16(float Value)
{
    if (std::isnan(Value))
    {
        return 0;
    }
    // Scales by 32768, rounds and clamps: 0.5 gives 16384, -1.0 gives -32768, and 1.0, which would
    // be 32768, gives 32767.
    const double Scaled = std::round(static_cast<double>(Value) * 32768.0);
    return static_cast<int16_t>(std::clamp(Scaled, -32768.0, 32767.0));
}

std::vector<uint8_t> EncodePcm16(const std::vector<float>& Samples)
{
    std::vector<uint8_t> Pcm;
    Pcm.reserve(2 * Samples.size() + 2);
    for (const float Value : Samples)
    {
        AppendU16(Pcm, static_cast<uint16_t>(ToPcm16(Value)));
    }
    // Pads to a multiple of four bytes, e.g. three samples make 6 bytes padded to 8; the extra 2
    // reserved above covers this padding.
    Pcm.resize((Pcm.size() + 3) & ~size_t{3}, 0);
    return Pcm;
}
} // namespace

std::optional<std::vector<Sound::FSample>> DecodeGafSounds(std::span<const uint8_t> File)
{
    const auto Entry = FindGafEntry(File, GafTagSmp);
    if (!Entry)
    {
        return std::nullopt;
    }
    const std::span<const uint8_t> Stream = Entry->Streams[1];
    std::vector<Sound::FSample> Sounds;
    for (size_t Offset = 0; Offset < Stream.size();)
    {
        auto Sound = DecodeSoundRecord(Stream, Offset, Offset);
        if (!Sound)
        {
            return std::nullopt;
        }
        Sounds.push_back(std::move(*Sound));
    }
    return Sounds;
}

bool EncodeGafSound(std::vector<uint8_t>& Stream, uint64_t Index, const Sound::FSample& Sample)
{
    const auto Record = FindSoundRecord(Stream, Index);
    // Zero channels is refused before the frame-count division below. Every check comes before the
    // stream is changed.
    if (!Record || Sample.Channels == 0)
    {
        return false;
    }
    const auto [Begin, End] = *Record;
    const std::vector<uint8_t> Pcm = EncodePcm16(Sample.Samples);
    std::vector<uint8_t> Head(Stream.begin() + static_cast<ptrdiff_t>(Begin),
                              Stream.begin() + static_cast<ptrdiff_t>(Begin + SoundHeadSize));
    // The size word counts the padded data. The frame count rounds down, so 5 samples in 2
    // channels give 2 frames.
    WriteU32At(Head, 4, static_cast<uint32_t>(Pcm.size()));
    WriteU32At(Head, 20, Sample.SampleRate);
    WriteU32At(Head, 24, 16);
    WriteU32At(Head, 28, Sample.Channels);
    WriteU32At(Head, 32, static_cast<uint32_t>(Sample.Samples.size() / Sample.Channels));
    Head.insert(Head.end(), Pcm.begin(), Pcm.end());
    // The old record is erased and the new one inserted, so every later record shifts by the size
    // difference.
    Stream.erase(Stream.begin() + static_cast<ptrdiff_t>(Begin), Stream.begin() + static_cast<ptrdiff_t>(End));
    Stream.insert(Stream.begin() + static_cast<ptrdiff_t>(Begin), Head.begin(), Head.end());
    return true;
}
