#pragma once

// How class keys read as numbers: ParseFloat of the key's value, 0 when the
// key is missing or malformed; integers truncate toward zero; a flag is set
// when its number is not 0.

#include "Core/Truncation.h"

#include <cstdint>
#include <string_view>

struct FBlock;

// 0 when the block is null.
float ReadBlockFloat(const FBlock* Block, std::string_view Key);
// The key of the first unnamed child with that keyword, in any letter case.
float ReadChildFloat(const FBlock& Block, std::string_view ChildKeyword, std::string_view Key);

inline int32_t ReadBlockInt(const FBlock* Block, std::string_view Key)
{
    return TruncateToInt32(ReadBlockFloat(Block, Key));
}

inline bool ReadBlockFlag(const FBlock* Block, std::string_view Key)
{
    return ReadBlockFloat(Block, Key) != 0.0f;
}
