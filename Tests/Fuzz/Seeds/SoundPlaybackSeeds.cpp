// Seeds of the sound playback target: an animation with frame sounds, a
// listener, a channel range and priority, and steps to play.
#include "Fuzz/Seeds/FuzzSeeds.h"

#include "Support/SoundBuilder.h"

namespace FuzzSeeds
{
FSeedFiles SoundPlaybackSeeds()
{
    using Fixture::FAnimationSpec;
    return {
        {"looping-positional", Fixture::EncodePlaybackInput(FAnimationSpec{{1, 2, 1}, 2, 1, {1, 0, 2}, 2}, 20, "6 , 16",
                                                            "127", {33, 40, 200, 255, 0})},
        {"one-shot-plain",
         Fixture::EncodePlaybackInput(FAnimationSpec{{3, 3}, 0, 1, {1, 1}, 1}, -100, "7", "300", {34, 60, 60})},
        {"zero-durations", Fixture::EncodePlaybackInput(FAnimationSpec{{0, 0, 0, 0}, 2, 3, {1, 2, 3, 4}, 3}, 0, "16,1",
                                                        "-3", {33, 33, 33})},
        {"bad-loop-start",
         Fixture::EncodePlaybackInput(FAnimationSpec{{1, 1}, 2, 9, {5, 0}, 1}, 90, "0,20", "", {100, 100})},
    };
}
} // namespace FuzzSeeds
