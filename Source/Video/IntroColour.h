#pragma once

#include "Video/IntroDecoder.h"

#include <cstdint>
#include <span>

// Converts the decoder's planes into Width x Height RGBA pixels (bytes R, G,
// B, A in memory), BT.601 limited range. False, with the pixels untouched,
// when the luma plane is not exactly Width x Height or the buffer is short.
bool ConvertIntroPicture(const FIntroDecoder& Decoder, uint32_t Width, uint32_t Height, std::span<uint32_t> Pixels);
