#pragma once

// The LZSS variant that packs GAF streams: a 4096-byte ring preset to blanks
// (and 18 zeros before the first write position), flag bytes whose set bits
// mark literals, and 12-bit ring references of 3 to 18 bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Unpacks exactly UnpackedSize bytes; fails when the packed bytes run out
// first, or when they could not possibly expand to that size.
std::optional<std::vector<uint8_t>> LzssDecode(std::span<const uint8_t> Packed, uint64_t UnpackedSize);

// Greedy packer with hash chains. The output is deterministic: the stored
// files depend on it byte for byte.
std::vector<uint8_t> LzssEncode(std::span<const uint8_t> Bytes);
