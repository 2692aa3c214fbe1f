/*
 * Places a film picture on the 640 x 480 screen, centred and with its aspect ratio kept.
 */
#include "Flow/Intro/IntroPlacement.h"

FIntroPlacement PlaceIntro(uint32_t Width, uint32_t Height)
{
    const float W = float(Width);
    const float H = float(Height);
    FIntroPlacement Place;
    // For example, with 320 x 200: 2 is not above 2.4, so the picture is shown at 640 x 400 at Y
    // 40, with ScaleX 636/320 and ScaleY 2.
    if (640.0f / W > 480.0f / H)
    {
        Place.ShownWidth = int32_t(W * 480.0f / H);
        Place.ShownHeight = 480;
    }
    else
    {
        Place.ShownWidth = 640;
        Place.ShownHeight = int32_t(H * 640.0f / W);
    }
    Place.X = (640 - Place.ShownWidth) / 2;
    Place.Y = (480 - Place.ShownHeight) / 2;
    Place.ScaleX = float(Place.ShownWidth - 4) / W;
    Place.ScaleY = float(Place.ShownHeight) / H;
    return Place;
}
