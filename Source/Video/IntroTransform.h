#pragma once

// Inverse slant transforms of the intro codec: columns first without
// rounding, then rows with (x + 1) >> 1. Blocks whose coefficients all stay
// below 2^20 (every real picture) run in 32 bits, where no intermediate can
// pass 2^29; anything larger, such as a DC predictor that wrapped on hostile
// input, runs in 64 bits so that nothing overflows.

#include <cstddef>
#include <cstdint>

namespace IntroTransform
{
// Each transform hands its outputs, by index, to Store.
template <typename T, typename FStore>
inline void Slant4(const T* In, size_t InStep, const FStore& Store)
{
    const T I0 = In[0], I1 = In[InStep], I2 = In[2 * InStep], I3 = In[3 * InStep];
    const T T1 = I0 + I2;
    const T T2 = I0 - I2;
    const T T4 = ((I1 + 2 * I3 + 2) >> 2) + I1;
    const T T3 = ((2 * I1 - I3 + 2) >> 2) - I3;
    Store(0, T1 + T4);
    Store(1, T2 + T3);
    Store(2, T2 - T3);
    Store(3, T1 - T4);
}

template <typename T, typename FStore>
inline void Slant8(const T* In, size_t InStep, const FStore& Store)
{
    const T I0 = In[0], I1 = In[InStep], I2 = In[2 * InStep], I3 = In[3 * InStep];
    const T I4 = In[4 * InStep], I5 = In[5 * InStep], I6 = In[6 * InStep], I7 = In[7 * InStep];
    const T A = I3 + ((4 * I1 - I3 + 4) >> 3);
    const T B = I1 + ((-I1 - 4 * I3 + 4) >> 3);
    const T T1 = I0 + B, T5 = I0 - B;
    const T T2 = I4 + I5, T6 = I4 - I5;
    const T T7 = I7 + I6, T3 = I7 - I6;
    const T T4 = A + I2, T8 = A - I2;
    const T M1 = T1 + T2, M2 = T1 - T2;
    const T M4 = ((T4 + 2 * T3 + 2) >> 2) + T4;
    const T M3 = ((2 * T4 - T3 + 2) >> 2) - T3;
    const T M5 = T5 + T6, M6 = T5 - T6;
    const T M8 = ((T8 + 2 * T7 + 2) >> 2) + T8;
    const T M7 = ((2 * T8 - T7 + 2) >> 2) - T7;
    Store(0, M1 + M4);
    Store(1, M2 + M3);
    Store(2, M2 - M3);
    Store(3, M1 - M4);
    Store(4, M5 + M8);
    Store(5, M6 + M7);
    Store(6, M6 - M7);
    Store(7, M5 - M8);
}

template <typename T>
inline void Slant4(const T* In, size_t InStep, T* Out, size_t OutStep)
{
    Slant4<T>(In, InStep, [&](size_t Index, T Value) { Out[Index * OutStep] = Value; });
}

template <typename T>
inline void Slant8(const T* In, size_t InStep, T* Out, size_t OutStep)
{
    Slant8<T>(In, InStep, [&](size_t Index, T Value) { Out[Index * OutStep] = Value; });
}

template <size_t N, typename T, typename FStore>
inline void Slant(const T* In, size_t InStep, const FStore& Store)
{
    if constexpr (N == 8)
    {
        Slant8<T>(In, InStep, Store);
    }
    else
    {
        Slant4<T>(In, InStep, Store);
    }
}

template <size_t N, typename T>
inline void InverseTransformIn(const int32_t* Coefficients, int16_t* Destination, size_t Pitch)
{
    T Input[N * N];
    T Columns[N * N];
    for (size_t Index = 0; Index < N * N; ++Index)
    {
        Input[Index] = Coefficients[Index];
    }
    for (size_t Column = 0; Column < N; ++Column)
    {
        Slant<N>(Input + Column, N, [&](size_t Index, T Value) { Columns[Index * N + Column] = Value; });
    }
    // Rows go straight to the plane: gathering them first and converting
    // them together made the wide loads wait for the narrow stores.
    for (size_t RowIndex = 0; RowIndex < N; ++RowIndex)
    {
        int16_t* Out = Destination + RowIndex * Pitch;
        Slant<N>(Columns + RowIndex * N, 1,
                 [&](size_t Index, T Value) { Out[Index] = static_cast<int16_t>((Value + 1) >> 1); });
    }
}

template <size_t N>
inline void InverseTransform(const int32_t* Coefficients, int16_t* Destination, size_t Pitch)
{
    constexpr int32_t Limit = 1 << 20;
    bool bSmall = true;
    for (size_t Index = 0; Index < N * N; ++Index)
    {
        bSmall &= Coefficients[Index] > -Limit && Coefficients[Index] < Limit;
    }
    if (bSmall) [[likely]]
    {
        InverseTransformIn<N, int32_t>(Coefficients, Destination, Pitch);
    }
    else
    {
        InverseTransformIn<N, int64_t>(Coefficients, Destination, Pitch);
    }
}
} // namespace IntroTransform

// 8x8 luma block: 64 coefficients in row order into the plane at Destination.
inline void InverseTransformBlock(const int32_t* Coefficients, int16_t* Destination, size_t Pitch)
{
    IntroTransform::InverseTransform<8>(Coefficients, Destination, Pitch);
}

// 4x4 chroma block.
inline void InverseTransformBlock4(const int32_t* Coefficients, int16_t* Destination, size_t Pitch)
{
    IntroTransform::InverseTransform<4>(Coefficients, Destination, Pitch);
}
