/*
 * Provides header-only byte-order helpers. Reads build values from a span at an offset, lowest
 * byte first. Appends grow a vector, lowest byte first. WriteU32At overwrites four bytes that
 * already exist instead of appending.
 */
#pragma once

// Little-endian reads from checked byte spans and appends to byte vectors.
// Callers check the bounds before reading; these helpers do not.

#include <cstdint>
#include <span>
#include <vector>

inline uint16_t ReadU16(std::span<const uint8_t> Bytes, size_t Offset)
{
    // The bytes are promoted to int before the shift, so for {0x34, 0x12} the high byte is kept
    // and the result is 0x1234.
    return static_cast<uint16_t>(Bytes[Offset] | (Bytes[Offset + 1] << 8));
}

inline uint32_t ReadU32(std::span<const uint8_t> Bytes, size_t Offset)
{
    return static_cast<uint32_t>(Bytes[Offset]) | (static_cast<uint32_t>(Bytes[Offset + 1]) << 8) |
           (static_cast<uint32_t>(Bytes[Offset + 2]) << 16) | (static_cast<uint32_t>(Bytes[Offset + 3]) << 24);
}

inline int32_t ReadI32(std::span<const uint8_t> Bytes, size_t Offset)
{
    // The unsigned bits are reinterpreted, so FF FF FF FF reads as -1.
    return static_cast<int32_t>(ReadU32(Bytes, Offset));
}

inline void AppendU16(std::vector<uint8_t>& Out, uint16_t Value)
{
    Out.push_back(static_cast<uint8_t>(Value));
    Out.push_back(static_cast<uint8_t>(Value >> 8));
}

inline void AppendU32(std::vector<uint8_t>& Out, uint32_t Value)
{
    for (int Shift = 0; Shift < 32; Shift += 8)
    {
        Out.push_back(static_cast<uint8_t>(Value >> Shift));
    }
}

inline void WriteU32At(std::span<uint8_t> Bytes, size_t Offset, uint32_t Value)
{
    for (int Index = 0; Index < 4; ++Index)
    {
        Bytes[Offset + Index] = static_cast<uint8_t>(Value >> (8 * Index));
    }
}
