#pragma once

// The seven display switches of the settings, in the order in which the
// settings, the world and the panel keep them.

#include <array>
#include <cstdint>

enum EDisplayFlag : uint8_t
{
    DisplayShadow = 0,
    DisplayReactorFx = 1,
    DisplayHudGreenInfo = 2,
    DisplayTranslucentPanel = 3,
    DisplayTvBorders = 4,
    DisplayLowDetails = 5,
    DisplayGammaFx = 6,
};

using FDisplayFlags = std::array<bool, 7>;
