#pragma once

// Turns fuzz input into the values a target builds its scene from. Reads
// past the end give 0, so every input describes some scene.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class FFuzzByteReader
{
public:
    FFuzzByteReader(const uint8_t* InData, size_t InSize) : Data(InData), Size(InSize) {}

    uint8_t Byte() { return Position < Size ? Data[Position++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }

    // Any bit pattern, NaN and infinities included.
    float Float()
    {
        uint8_t Bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        float Value = 0.0f;
        std::memcpy(&Value, Bytes, sizeof(Value));
        return Value;
    }

    template <size_t N>
    std::string_view Pick(const std::array<std::string_view, N>& Choices)
    {
        return Choices[Byte() % N];
    }

    template <size_t N>
    std::string PickText(const std::array<std::string_view, N>& Choices)
    {
        return std::string(Pick(Choices));
    }

    // The bytes not read yet, as text.
    std::string_view Rest() const
    {
        return Position < Size ? std::string_view(reinterpret_cast<const char*>(Data + Position), Size - Position)
                               : std::string_view();
    }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Position = 0;
};
