#pragma once

// Writing the files of the extracted tree and recording them, with the hash
// of their bytes, in the manifest record of the entry they came from.

#include "Resources/Audio/Sample.h"
#include "Tools/Extract/ExtractTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// FNV-1a 64 over the bytes.
uint64_t HashFileBytes(std::span<const uint8_t> Bytes);

// Writes Root / RelativePath ("/" separators), creating its folders, and
// appends the file and its hash to the entry. On failure the entry's error
// says why (a path that would leave the root is refused, never written) and
// no file is recorded.
bool WriteOutputFile(FExtractContext& Context, FExtractedEntry& Entry, std::string_view RelativePath,
                     std::span<const uint8_t> Bytes);
bool WriteOutputText(FExtractContext& Context, FExtractedEntry& Entry, std::string_view RelativePath,
                     std::string_view Text);

// A 16-bit PCM WAV file of the sample; none when its data would not fit the
// format's 32-bit sizes.
std::optional<std::vector<uint8_t>> WriteWav(const Sound::FSample& Sample);
