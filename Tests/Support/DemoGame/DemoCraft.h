#pragma once

// The player's craft file, laid out as the level draws a craft: a picture
// for each of its 48 headings (heading h faces direction (h - 1) / 2, half
// way between two directions when h is even), for the hull and for each of
// the three rows drawn with it. Animations, from 0:
//
//   0, 1     "spare-1", "spare-2": the hull facing direction 0; the level
//            does not draw these rows, they keep the rows below in place
//   2        "rear-glow" (row 3): the reactor flames behind the engines,
//            added to the picture under the hull
//   3        "front-glow" (row 4): the nozzles lit, added over the hull
//   4        "canopy" (row 5): the cockpit at the front, over the hull
//   5 .. 28  "dir-0" .. "dir-23": the hull facing each direction, from the
//            class's GAF-index on
//   29       "rot": the hull at every heading (GAF-index + 23)

#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <vector>

namespace DemoGame
{
// The craft class's GAF-index: the 1-based number of "dir-0".
inline constexpr int32_t CraftGafIndex = 6;

std::vector<uint8_t> CraftGaf(uint32_t Rgb);
} // namespace DemoGame
