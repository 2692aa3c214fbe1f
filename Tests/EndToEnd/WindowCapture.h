#pragma once

// A window's picture read straight from the X server: a call costs a few
// milliseconds, where a screenshot program started for each picture costs a
// good part of a core's second, which a test that watches the game for
// minutes takes from the game it watches.

#include <cstdint>
#include <string>
#include <vector>

namespace EndToEnd
{
// A part of a picture of the window, in the picture's pixels.
struct FScreenPart
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The window (its X id, as xdotool gives it) of the display named (DISPLAY's
// when empty) scaled to FullWidth x FullHeight, each pixel the average of
// the window pixels it covers: the Part of that picture as RGB rows, read
// from the window pixels under the part alone, so that a few rows of the
// screen cost the server and the test that much less. Empty when the
// display or the window cannot be read (closed, unmapped, covered by nothing
// that the server keeps), or when the part does not lie inside the picture.
std::vector<uint8_t> CaptureWindowPart(const std::string& Display, const std::string& WindowId, int FullWidth,
                                       int FullHeight, FScreenPart Part);

// Whether the window has the keyboard focus of its display.
bool HasInputFocus(const std::string& Display, const std::string& WindowId);
} // namespace EndToEnd
