#pragma once

// The five cheat switches of the command line, all off at first. None of
// them acts while the demo plays.

#include <array>
#include <cstdint>
#include <string_view>

struct FCheats
{
    bool bGodMode = false;
    bool bInfiniteAmmo = false;
    bool bAllWeapons = false;
    bool bInfiniteMoney = false;
    bool bCoopDummy = false;

    FCheats() = default;
};

struct FCheatOption
{
    std::string_view Option;
    bool FCheats::*Switch = nullptr;
};

// The options that turn the switches on, as they read after normalising.
inline constexpr std::array<FCheatOption, 6> CheatOptions = {{
    {"--godmode", &FCheats::bGodMode},
    {"--infiniteammo", &FCheats::bInfiniteAmmo},
    {"--allweapons", &FCheats::bAllWeapons},
    {"--allweapon", &FCheats::bAllWeapons},
    {"--infinitemoney", &FCheats::bInfiniteMoney},
    {"--coopdummy", &FCheats::bCoopDummy},
}};
