#pragma once

// Countdown arithmetic of the AI. Delays come from class files and may be
// anything a file holds; the counters wrap around as 32-bit registers do
// instead of overflowing.

#include <cstdint>

constexpr int32_t WrappingAdd(int32_t A, int32_t B)
{
    return static_cast<int32_t>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B));
}

constexpr int32_t WrappingSub(int32_t A, int32_t B)
{
    return static_cast<int32_t>(static_cast<uint32_t>(A) - static_cast<uint32_t>(B));
}

// The square of a range, as a 32-bit register holds it.
constexpr int32_t WrappingSquare(int32_t A)
{
    return static_cast<int32_t>(static_cast<uint32_t>(A) * static_cast<uint32_t>(A));
}
