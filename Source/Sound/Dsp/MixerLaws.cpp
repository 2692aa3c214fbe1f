/*
 * Converts the game's integer volume and pan values into float gains through a truncated decibel
 * curve. It also derives per-frame smoothing, fade and low-pass constants from the device sample
 * rate.
 */
#include "Sound/Dsp/MixerLaws.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Sound
{
namespace
{
// Decibel steps of the game's curve: 873 x ln(x) in hundredths of a dB,
// truncated, where x runs from 1/256 to 1.
int32_t HundredthsOfDecibel(int32_t Step)
{
    return static_cast<int32_t>(873.0 * std::log((Step + 1) / 256.0));
}

float DecibelsToFactor(int32_t Hundredths)
{
    if (Hundredths <= -10000)
    {
        return 0.0f;
    }
    return static_cast<float>(std::pow(10.0, Hundredths / 2000.0));
}
} // namespace

float VolumeToGain(int32_t Volume)
{
    if (Volume < 256)
    {
        return 0.0f;
    }
    if (Volume >= 65280)
    {
        return 1.0f;
    }
    // Volume 32768 uses step 128: 873 x ln(129/256) is -598.3, truncated to -598, giving
    // 10^(-0.299), about 0.50.
    return DecibelsToFactor(HundredthsOfDecibel(Volume >> 8));
}

FPanFactors PanToFactors(int32_t Pan)
{
    const int64_t Magnitude = std::min<int64_t>(std::llabs(static_cast<int64_t>(Pan)), 32767);
    // Pan 16384 gives Near 127, so the far side gets the step-127 gain, about 0.50. Full pan gives
    // Near 0, which silences the far side.
    const int32_t Near = 255 - static_cast<int32_t>(Magnitude >> 7);
    float Far = 1.0f;
    if (Near <= 0)
    {
        Far = 0.0f;
    }
    else if (Near < 255)
    {
        Far = DecibelsToFactor(HundredthsOfDecibel(Near));
    }
    FPanFactors Factors;
    if (Pan > 0)
    {
        Factors.Left = Far;
    }
    else if (Pan < 0)
    {
        Factors.Right = Far;
    }
    return Factors;
}

float SmoothingPerFrame(uint32_t DeviceRate)
{
    return 1.0f - std::exp(-1.0f / (static_cast<float>(DeviceRate) * 0.005f));
}

float FadePerFrame(uint32_t DeviceRate)
{
    return std::exp(-1.0f / (static_cast<float>(DeviceRate) * 0.003f));
}

float LowPassCoefficient(float Amount, uint32_t DeviceRate)
{
    // Amount 0 keeps the cutoff at 8000 Hz and amount 1 lowers it to 700 Hz; 6.2831855 is 2π.
    const float Cutoff = 8000.0f * std::pow(0.0875f, std::min(Amount, 1.0f));
    return 1.0f - std::exp(-6.2831855f * Cutoff / static_cast<float>(DeviceRate));
}
} // namespace Sound
