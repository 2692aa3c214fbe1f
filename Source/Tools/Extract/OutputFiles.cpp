/*
 * Writes extracted files under the run's root and records each one, with its FNV-1a 64 hash, in
 * the entry it came from; the text variant reuses the byte path. Also builds 16-bit PCM WAV images
 * from decoded samples, with every size and value little-endian.
 */
#include "Tools/Extract/OutputFiles.h"

#include "Core/Fnv1aHash.h"
#include "Tools/ToolFiles.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <system_error>

namespace
{
// Low byte first; bits above 16 are dropped.
void AppendU16(std::vector<uint8_t>& Out, uint32_t Value)
{
    Out.push_back(static_cast<uint8_t>(Value));
    Out.push_back(static_cast<uint8_t>(Value >> 8));
}

void AppendU32(std::vector<uint8_t>& Out, uint32_t Value)
{
    AppendU16(Out, Value & 0xFFFF);
    AppendU16(Out, Value >> 16);
}

void AppendTag(std::vector<uint8_t>& Out, std::string_view Tag)
{
    Out.insert(Out.end(), Tag.begin(), Tag.end());
}

// value x 32768, halves away from zero, limited to the 16-bit range; a NaN
// carries no level and is written as silence.
int16_t ToPcm16(float Value)
{
    if (std::isnan(Value))
    {
        return 0;
    }
    const double Scaled = std::round(static_cast<double>(Value) * 32768.0);
    // Example: 1.0 scales to 32768 and is capped at 32767; 0.5 gives 16384; -1.0 gives exactly
    // -32768.
    if (Scaled >= 32767.0)
    {
        return 32767;
    }
    if (Scaled <= -32768.0)
    {
        return -32768;
    }
    return static_cast<int16_t>(Scaled);
}
} // namespace

uint64_t HashFileBytes(std::span<const uint8_t> Bytes)
{
    return Fnv1a64(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

bool WriteOutputFile(FExtractContext& Context, FExtractedEntry& Entry, std::string_view RelativePath,
                     std::span<const uint8_t> Bytes)
{
    // The path check runs before any folder is created, so a refused path leaves nothing on disk.
    const auto Relative = EntryNameToSafeRelativePath(RelativePath);
    if (!Relative)
    {
        Entry.Error = Relative.error();
        return false;
    }
    const std::filesystem::path Target = Context.Root / *Relative;
    std::error_code Ignored;
    // A failure here is not checked; the write below reports it.
    std::filesystem::create_directories(Target.parent_path(), Ignored);
    if (!WriteWholeFile(Target, Bytes))
    {
        Entry.Error = fmt::format("cannot write {}", RelativePath);
        return false;
    }
    // Recorded only after a successful write, and with the path as given rather than the converted
    // one.
    Entry.Files.push_back({std::string(RelativePath), HashFileBytes(Bytes)});
    return true;
}

bool WriteOutputText(FExtractContext& Context, FExtractedEntry& Entry, std::string_view RelativePath,
                     std::string_view Text)
{
    return WriteOutputFile(Context, Entry, RelativePath,
                           std::span(reinterpret_cast<const uint8_t*>(Text.data()), Text.size()));
}

std::optional<std::vector<uint8_t>> WriteWav(const Sound::FSample& Sample)
{
    const uint64_t DataSize = uint64_t{2} * Sample.Samples.size();
    // The RIFF size field holds 36 + DataSize, so DataSize may be at most 2^32 - 1 - 36.
    if (DataSize > std::numeric_limits<uint32_t>::max() - 36u)
    {
        return std::nullopt;
    }
    std::vector<uint8_t> Out;
    Out.reserve(44 + DataSize);
    AppendTag(Out, "RIFF");
    // 36 counts what follows this field besides the data: "WAVE", the 24-byte fmt chunk and the
    // 8-byte data chunk header.
    AppendU32(Out, static_cast<uint32_t>(36 + DataSize));
    AppendTag(Out, "WAVEfmt ");
    AppendU32(Out, 16);
    AppendU16(Out, 1);
    AppendU16(Out, Sample.Channels & 0xFFFF);
    AppendU32(Out, Sample.SampleRate);
    // Byte rate and block align follow from 2 bytes per sample per channel, e.g. 22050 Hz stereo
    // gives 88200 and 4.
    AppendU32(Out, Sample.SampleRate * Sample.Channels * 2);
    AppendU16(Out, (Sample.Channels * 2) & 0xFFFF);
    AppendU16(Out, 16);
    AppendTag(Out, "data");
    AppendU32(Out, static_cast<uint32_t>(DataSize));
    for (const float Value : Sample.Samples)
    {
        AppendU16(Out, static_cast<uint16_t>(ToPcm16(Value)));
    }
    return Out;
}
