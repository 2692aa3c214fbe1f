#pragma once

// A key held down in the game's window, let go however the test ends: the
// display is shared with the tests that follow.

#include "GameProcess.h"

#include <string>
#include <utility>

namespace EndToEnd
{
class FHeldKey
{
public:
    FHeldKey(FGameProcess& Process, const std::string& Window, std::string InKey) : Key(std::move(InKey))
    {
        bHeld = Process.HoldKey(Window, Key);
    }
    ~FHeldKey() { FGameProcess::ReleaseKey(Key); }
    FHeldKey(const FHeldKey&) = delete;
    FHeldKey& operator=(const FHeldKey&) = delete;
    bool IsHeld() const { return bHeld; }

private:
    std::string Key;
    bool bHeld = false;
};
} // namespace EndToEnd
