#pragma once

// The game's deterministic random generator. Every generator starts from the
// same two words, so a level played with the same inputs draws the same
// numbers; every draw advances it, whether its value is used or not.

#include <bit>
#include <cstdint>

struct FRandom
{
    uint32_t State;
    uint32_t Counter;

    constexpr FRandom() : State(0xFEABCEFE), Counter(0xABCDEFDA) {}

    constexpr uint32_t Next()
    {
        const uint32_t Product = Counter * State;
        ++Counter;
        State = std::rotl(State, static_cast<int>(Product % 32));
        return Product;
    }

    // 0..Count-1 for Count >= 1; 0 for 0; -(|Count| - 1)..0 for a negative
    // Count.
    constexpr int32_t Draw(int32_t Count)
    {
        const int64_t Scaled = static_cast<int64_t>(Next()) * Count;
        return static_cast<int32_t>(Scaled / (int64_t{1} << 32));
    }
};
