#pragma once

// An X display of its own (Xvfb, 1280 x 1024, 24-bit) for as long as the
// object lives: a second player's game shows on a screen of its own, as on
// another machine, so that neither window covers the other and each keeps
// its own keyboard focus and pointer.

#include <sys/types.h>

#include <string>

namespace EndToEnd
{
class FVirtualDisplay
{
public:
    FVirtualDisplay();
    ~FVirtualDisplay();
    FVirtualDisplay(const FVirtualDisplay&) = delete;
    FVirtualDisplay& operator=(const FVirtualDisplay&) = delete;

    // The display's name (":7"); empty when no server started.
    const std::string& Name() const { return DisplayName; }

private:
    bool Start();
    void Stop();

    pid_t Server = -1;
    std::string DisplayName;
};
} // namespace EndToEnd
