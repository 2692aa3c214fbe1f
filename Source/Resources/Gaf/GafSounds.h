#pragma once

// The sounds of a GAF file: the SND_ records of its "SMP_" entry, and the
// tools' writer of one SND_ record.

#include "Resources/Audio/Sample.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The SND_ records of stream 1 of the file's "SMP_" entry, in stream order;
// a file without sounds gives an empty list.
std::optional<std::vector<Sound::FSample>> DecodeGafSounds(std::span<const uint8_t> File);

// Replaces record Index (0-based) of an "SMP_" sound stream by the sample as
// 16-bit PCM, keeping the record's uninterpreted head bytes. False, and the
// stream untouched, when the record is not there.
bool EncodeGafSound(std::vector<uint8_t>& Stream, uint64_t Index, const Sound::FSample& Sample);
