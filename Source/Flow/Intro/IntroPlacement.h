#pragma once

// Where the film's pictures go on the 640 x 480 logical screen: fitted by
// the side that fills first, centred. The horizontal scale leaves 4 units of
// the shown width out.

#include <cstdint>

struct FIntroPlacement
{
    int32_t X = 0;
    int32_t Y = 0;
    int32_t ShownWidth = 0;
    int32_t ShownHeight = 0;
    float ScaleX = 1;
    float ScaleY = 1;
};

// Width and height are not 0.
FIntroPlacement PlaceIntro(uint32_t Width, uint32_t Height);
