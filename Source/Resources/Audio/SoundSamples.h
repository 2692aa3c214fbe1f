#pragma once

// Decoders of sounds into Sound::FSample: raw PCM, WAV files and compressed
// audio held in memory. The SND_ records of GAF files are in Gaf/GafSounds.h.

#include "Resources/Audio/Sample.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// 8-bit unsigned or 16-bit signed samples, 1 or 2 channels interleaved.
std::optional<Sound::FSample> PcmToSample(std::span<const uint8_t> Pcm, uint32_t SampleRate, uint32_t Bits,
                                          uint32_t Channels, uint64_t Frames);

std::optional<Sound::FSample> ReadWav(std::span<const uint8_t> File);

// MP3 audio held in memory (the intro's sound track), at the source's own
// rate and channel count.
std::optional<Sound::FSample> DecodeSoundInMemory(std::span<const uint8_t> Encoded);
