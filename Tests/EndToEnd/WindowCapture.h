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
// The window (its X id, as xdotool gives it) of the display named (DISPLAY's
// when empty) scaled to Width x Height, each pixel the average of the window
// pixels it covers, as RGB rows; empty when the display or the window cannot
// be read (closed, unmapped, covered by nothing that the server keeps).
std::vector<uint8_t> CaptureWindow(const std::string& Display, const std::string& WindowId, int Width, int Height);

// Whether the window has the keyboard focus of its display.
bool HasInputFocus(const std::string& Display, const std::string& WindowId);
} // namespace EndToEnd
