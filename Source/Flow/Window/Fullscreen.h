#pragma once

// Full screen on the monitor under the window, and back to where the window was.

#include "Platform/Input/InputBackend.h"

#include <optional>
#include <vector>

// Index of the first monitor whose current mode's rectangle holds the
// window's centre; the primary (first) monitor when none does; nothing
// without monitors. Monitors without a video mode are skipped.
std::optional<size_t> FindWindowMonitor(const FWindowRect& Window, const std::vector<FMonitorInfo>& Monitors);

void SetFullscreen(FInputBackend& Backend, bool bOn);
