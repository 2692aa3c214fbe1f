#pragma once

// 64-bit FNV-1a over a text's bytes: the hash of every string-keyed map.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint64_t Fnv1a64Basis = 0xCBF29CE484222325ull;
inline constexpr uint64_t Fnv1a64Prime = 0x100000001B3ull;

// Hash is what the bytes before Text hashed to, so that a long file can be
// hashed piece by piece.
constexpr uint64_t Fnv1a64(std::string_view Text, uint64_t Hash = Fnv1a64Basis)
{
    for (const char C : Text)
    {
        Hash ^= static_cast<unsigned char>(C);
        Hash *= Fnv1a64Prime;
    }
    return Hash;
}

// Hashes std::string keys and looks them up by string views as well.
struct FFnv1aHash
{
    using is_transparent = void;
    size_t operator()(std::string_view Text) const { return static_cast<size_t>(Fnv1a64(Text)); }
    size_t operator()(const std::string& Text) const { return static_cast<size_t>(Fnv1a64(Text)); }
    size_t operator()(const char* Text) const { return static_cast<size_t>(Fnv1a64(Text)); }
};
