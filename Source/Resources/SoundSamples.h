#pragma once

// Decoders of every sound the game plays into Sound::FSample: raw PCM, WAV
// files, the SND_ records of a GAF file's "SMP_" entry and compressed audio
// held in memory; and the tools' writer of one SND_ record.

#include "Resources/Sample.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// 8-bit unsigned or 16-bit signed samples, 1 or 2 channels interleaved.
std::optional<Sound::FSample> PcmToSample(std::span<const uint8_t> Pcm, uint32_t SampleRate, uint32_t Bits,
                                          uint32_t Channels, uint64_t Frames);

std::optional<Sound::FSample> ReadWav(std::span<const uint8_t> File);

// The SND_ records of stream 1 of the file's "SMP_" entry, in stream order;
// a file without sounds gives an empty list.
std::optional<std::vector<Sound::FSample>> DecodeGafSounds(std::span<const uint8_t> File);

// Replaces record Index (0-based) of an "SMP_" sound stream by the sample as
// 16-bit PCM, keeping the record's uninterpreted head bytes. False, and the
// stream untouched, when the record is not there.
bool EncodeGafSound(std::vector<uint8_t>& Stream, uint64_t Index, const Sound::FSample& Sample);

// MP3 audio held in memory (the intro's sound track), at the source's own
// rate and channel count.
std::optional<Sound::FSample> DecodeSoundInMemory(std::span<const uint8_t> Encoded);
