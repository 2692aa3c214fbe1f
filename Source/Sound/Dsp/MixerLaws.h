#pragma once

// The mixer's volume and pan laws and its per-callback constants. Volumes and
// pans arrive in the game's 16-bit ranges and are turned into linear gains
// with the logarithmic curve the game was tuned with (hundredths of a
// decibel, truncated to whole steps).

#include <cstdint>

namespace Sound
{
struct FPanFactors
{
    float Left = 1.0f;
    float Right = 1.0f;
};

// Gain of a channel volume 0..65535.
float VolumeToGain(int32_t Volume);

// Attenuation of the far side for a pan -32767 (left) .. 32767 (right).
FPanFactors PanToFactors(int32_t Pan);

// One-pole gain smoothing per device frame (5 ms time constant).
float SmoothingPerFrame(uint32_t DeviceRate);

// Gain decay per device frame of a fading voice (3 ms time constant).
float FadePerFrame(uint32_t DeviceRate);

// One-pole coefficient of the low-pass for an amount 0 (off) .. 1.
float LowPassCoefficient(float Amount, uint32_t DeviceRate);
} // namespace Sound
