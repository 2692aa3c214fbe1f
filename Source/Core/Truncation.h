#pragma once

// Float-to-integer conversions of values that come from data files and may be
// huge or NaN. They behave as the game's own conversions did, without
// undefined behaviour: truncate toward zero into 64 bits (0 when the value
// does not fit, NaN included) and keep the low 32 bits.

#include <cstdint>

constexpr int64_t TruncateToInt64(double Value)
{
    // 2^63 is exactly representable; every double below it in magnitude
    // converts without overflow.
    if (!(Value >= -9223372036854775808.0 && Value < 9223372036854775808.0))
    {
        return 0;
    }
    return static_cast<int64_t>(Value);
}

constexpr int32_t TruncateToInt32(double Value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(Value))));
}

constexpr uint32_t TruncateToUInt32(double Value)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(Value)));
}
