#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Shrinks a captured region of 4-byte pixels (Width x Height, rows
// top-down) to OutWidth x OutHeight by averaging boxes of source pixels,
// giving RGB555 values. RedByte names the byte of each pixel that holds red;
// blue is the other of bytes 0 and 2. A size of 0 gives an empty list; so
// does a source with fewer bytes than its size asks.
std::vector<uint16_t> ShrinkToRgb555(std::span<const uint8_t> Pixels, uint32_t Width, uint32_t Height,
                                     uint32_t OutWidth, uint32_t OutHeight, uint32_t RedByte);
