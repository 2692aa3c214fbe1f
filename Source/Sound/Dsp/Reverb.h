#pragma once

// The ambience reverb: eight damped combs into four all-passes per side, the
// right side's delays a little longer so the two sides decorrelate.

#include <array>
#include <cstdint>
#include <vector>

namespace Sound
{
struct FCombFilter
{
    std::vector<float> Buffer;
    uint32_t Index = 0;
    float FilterStore = 0.0f;

    float Process(float Input, float Feedback, float Damping);
};

struct FAllPassFilter
{
    std::vector<float> Buffer;
    uint32_t Index = 0;

    float Process(float Input);
};

struct FReverb
{
    std::array<FCombFilter, 8> LeftCombs;
    std::array<FCombFilter, 8> RightCombs;
    std::array<FAllPassFilter, 4> LeftAllPasses;
    std::array<FAllPassFilter, 4> RightAllPasses;
    float Feedback = 0.0f;
    float Damping = 0.0f;
    float Wet = 0.0f;

    FReverb(uint32_t DeviceRate, float Room, float DampingAmount, float WetLevel);

    struct FStereo
    {
        float Left = 0.0f;
        float Right = 0.0f;
    };

    // Wet output (before the wet level) for one frame of summed send input.
    FStereo Process(float Input);

    // The same for Count frames: Left and Right receive one value a frame,
    // exactly as Count calls of Process would give them.
    void ProcessBlock(const float* Input, float* Left, float* Right, uint32_t Count);
};
} // namespace Sound
