#pragma once

#include <cstdint>
#include <optional>

// Refresh rate in Hz of the primary monitor's current video mode; nothing
// when the window system is not running or reports no monitor or mode.
std::optional<int32_t> PrimaryMonitorRefreshRate();
