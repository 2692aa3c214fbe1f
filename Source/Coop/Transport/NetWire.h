#pragma once

// Little-endian primitives every co-op message is built from and read with.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

void WriteNetU8(std::vector<uint8_t>& Out, uint8_t Value);
void WriteNetU32(std::vector<uint8_t>& Out, uint32_t Value);
void WriteNetI32(std::vector<uint8_t>& Out, int32_t Value);
void WriteNetF32(std::vector<uint8_t>& Out, float Value);
void WriteNetBool(std::vector<uint8_t>& Out, bool bValue);
// The length as u32, capped at Maximum, then that many bytes; no terminator.
void WriteNetString(std::vector<uint8_t>& Out, std::string_view Text, uint32_t Maximum);

// A cursor over one received message. It never throws: the first missing
// byte sets bError, and reads return zero values from then on where bytes
// are missing, so a caller checks bError once after reading a whole message.
struct FNetReader
{
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Position = 0;
    bool bError = false;

    FNetReader() = default;
    FNetReader(const uint8_t* InData, size_t InSize) : Data(InData), Size(InSize) {}
    explicit FNetReader(const std::vector<uint8_t>& Bytes) : Data(Bytes.data()), Size(Bytes.size()) {}

    uint8_t ReadU8();
    uint32_t ReadU32();
    int32_t ReadI32();
    float ReadF32();
    bool ReadBool() { return ReadU8() != 0; }
    std::string ReadString(uint32_t Maximum);

    size_t Remaining() const { return Size - Position; }

private:
    bool Take(void* Out, size_t Count);
};
