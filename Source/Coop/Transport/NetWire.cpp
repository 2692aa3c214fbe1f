/*
 * Writes and reads the little-endian layout of co-op messages. The writers append integers lowest
 * byte first, floats as their bit pattern, bools as one byte, and strings as a u32 length followed
 * by the bytes. FNetReader reads the same layout back in the same order. Each read goes through
 * Take, which checks bounds and moves Position forward only on success.
 */
#include "Coop/Transport/NetWire.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
void AppendLittleEndian(std::vector<uint8_t>& Out, uint32_t Value)
{
    for (int Shift = 0; Shift < 32; Shift += 8)
    {
        Out.push_back(static_cast<uint8_t>(Value >> Shift));
    }
}
} // namespace

void WriteNetU8(std::vector<uint8_t>& Out, uint8_t Value)
{
    Out.push_back(Value);
}

void WriteNetU32(std::vector<uint8_t>& Out, uint32_t Value)
{
    AppendLittleEndian(Out, Value);
}

void WriteNetI32(std::vector<uint8_t>& Out, int32_t Value)
{
    AppendLittleEndian(Out, static_cast<uint32_t>(Value));
}

void WriteNetF32(std::vector<uint8_t>& Out, float Value)
{
    AppendLittleEndian(Out, std::bit_cast<uint32_t>(Value));
}

void WriteNetBool(std::vector<uint8_t>& Out, bool bValue)
{
    Out.push_back(bValue ? 1 : 0);
}

void WriteNetString(std::vector<uint8_t>& Out, std::string_view Text, uint32_t Maximum)
{
    // Long text is cut rather than refused: with Maximum 4, "abcdefghij" is written as length 4
    // and then "abcd".
    const uint32_t Length = static_cast<uint32_t>(std::min<size_t>(Text.size(), Maximum));
    WriteNetU32(Out, Length);
    Out.insert(Out.end(), Text.begin(), Text.begin() + Length);
}

bool FNetReader::Take(void* Out, size_t Count)
{
    if (Remaining() < Count)
    {
        bError = true;
        // Zeroing the output gives callers such as ReadU8, whose local is uninitialised, a defined
        // value after a short read.
        std::memset(Out, 0, Count);
        return false;
    }
    std::memcpy(Out, Data + Position, Count);
    Position += Count;
    return true;
}

uint8_t FNetReader::ReadU8()
{
    uint8_t Value;
    Take(&Value, 1);
    return Value;
}

uint32_t FNetReader::ReadU32()
{
    uint8_t Bytes[4];
    Take(Bytes, 4);
    return static_cast<uint32_t>(Bytes[0]) | static_cast<uint32_t>(Bytes[1]) << 8 |
           static_cast<uint32_t>(Bytes[2]) << 16 | static_cast<uint32_t>(Bytes[3]) << 24;
}

int32_t FNetReader::ReadI32()
{
    return static_cast<int32_t>(ReadU32());
}

float FNetReader::ReadF32()
{
    return std::bit_cast<float>(ReadU32());
}

std::string FNetReader::ReadString(uint32_t Maximum)
{
    const uint32_t Length = ReadU32();
    // The length is checked against Maximum and against the bytes left before any string is built.
    // If ReadU32 already failed, Length is 0 and bError is already set.
    if (Length > Maximum || Remaining() < Length)
    {
        bError = true;
        return {};
    }
    std::string Text(reinterpret_cast<const char*>(Data + Position), Length);
    Position += Length;
    return Text;
}
