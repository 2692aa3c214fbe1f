#pragma once

// Inverse slant transforms of the intro codec: columns first without
// rounding, then rows with (x + 1) >> 1. Blocks whose coefficients all stay
// below 2^20 (every real picture) run in 32 bits, where no intermediate can
// pass 2^29; anything larger, such as a DC predictor that wrapped on hostile
// input, runs in 64 bits so that nothing overflows.

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace IntroTransform
{
// Each transform hands its outputs, by index, to Store.
template <typename T, typename FStore>
[[gnu::always_inline]] inline void Slant4(const T* In, size_t InStep, const FStore& Store)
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
[[gnu::always_inline]] inline void Slant8(const T* In, size_t InStep, const FStore& Store)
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
[[gnu::always_inline]] inline void Slant4(const T* In, size_t InStep, T* Out, size_t OutStep)
{
    Slant4<T>(In, InStep, [&](size_t Index, T Value) { Out[Index * OutStep] = Value; });
}

template <typename T>
[[gnu::always_inline]] inline void Slant8(const T* In, size_t InStep, T* Out, size_t OutStep)
{
    Slant8<T>(In, InStep, [&](size_t Index, T Value) { Out[Index * OutStep] = Value; });
}

template <size_t N, typename T, typename FStore>
[[gnu::always_inline]] inline void Slant(const T* In, size_t InStep, const FStore& Store)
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

#if defined(__SSE2__)
// Four 32-bit lanes with the operators the transforms use, so that the same
// formulas run on four columns or rows at once with the same wrap-around
// arithmetic. Products are by the powers of two the formulas hold.
struct FLanes
{
    __m128i V;

    friend FLanes operator+(FLanes A, FLanes B) { return {_mm_add_epi32(A.V, B.V)}; }
    friend FLanes operator-(FLanes A, FLanes B) { return {_mm_sub_epi32(A.V, B.V)}; }
    friend FLanes operator-(FLanes A) { return {_mm_sub_epi32(_mm_setzero_si128(), A.V)}; }
    friend FLanes operator+(FLanes A, int32_t B) { return {_mm_add_epi32(A.V, _mm_set1_epi32(B))}; }
    friend FLanes operator>>(FLanes A, int Shift) { return {_mm_srai_epi32(A.V, Shift)}; }
    friend FLanes operator*(int32_t Factor, FLanes A)
    {
        return {_mm_slli_epi32(A.V, std::countr_zero(static_cast<uint32_t>(Factor)))};
    }
};

// Rows R..R+3 of four lanes each become columns: lane j of row i goes to
// lane i of row j.
inline void Transpose4(__m128i& R0, __m128i& R1, __m128i& R2, __m128i& R3)
{
    const __m128i A = _mm_unpacklo_epi32(R0, R1);
    const __m128i B = _mm_unpacklo_epi32(R2, R3);
    const __m128i C = _mm_unpackhi_epi32(R0, R1);
    const __m128i D = _mm_unpackhi_epi32(R2, R3);
    R0 = _mm_unpacklo_epi64(A, B);
    R1 = _mm_unpackhi_epi64(A, B);
    R2 = _mm_unpacklo_epi64(C, D);
    R3 = _mm_unpackhi_epi64(C, D);
}

// (Value + 1) >> 1 cut to 16 bits as a cast would (the low half kept), the
// lanes of A first.
inline __m128i RoundedSamples(FLanes A, FLanes B)
{
    const auto Low16 = [](FLanes X)
    { return _mm_srai_epi32(_mm_slli_epi32(_mm_srai_epi32(_mm_add_epi32(X.V, _mm_set1_epi32(1)), 1), 16), 16); };
    return _mm_packs_epi32(Low16(A), Low16(B));
}

// True when every coefficient lies strictly between -Limit and Limit.
inline bool AllWithin(const int32_t* Coefficients, size_t Count, int32_t Limit)
{
    const __m128i Above = _mm_set1_epi32(Limit - 1);
    const __m128i Below = _mm_set1_epi32(-Limit + 1);
    __m128i Outside = _mm_setzero_si128();
    for (size_t Index = 0; Index < Count; Index += 4)
    {
        const __m128i Value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Coefficients + Index));
        Outside = _mm_or_si128(Outside, _mm_or_si128(_mm_cmpgt_epi32(Value, Above), _mm_cmplt_epi32(Value, Below)));
    }
    return _mm_movemask_epi8(Outside) == 0;
}

// The 8x8 transform four lanes at a time: columns with rows as vectors, a
// transpose, rows with columns as vectors, and a transpose of the 16-bit
// results back into rows.
inline void InverseTransform8Lanes(const int32_t* Coefficients, int16_t* Destination, size_t Pitch)
{
    // Left[r] holds columns 0-3 of row r, Right[r] columns 4-7.
    FLanes Left[8];
    FLanes Right[8];
    for (size_t Row = 0; Row < 8; ++Row)
    {
        Left[Row].V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Coefficients + Row * 8));
        Right[Row].V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Coefficients + Row * 8 + 4));
    }
    FLanes ColumnsLeft[8];
    FLanes ColumnsRight[8];
    Slant8<FLanes>(Left, 1, ColumnsLeft, 1);
    Slant8<FLanes>(Right, 1, ColumnsRight, 1);
    // Transposed, Top[c] holds rows 0-3 of column c and Bottom[c] rows 4-7.
    FLanes Top[8] = {ColumnsLeft[0],  ColumnsLeft[1],  ColumnsLeft[2],  ColumnsLeft[3],
                     ColumnsRight[0], ColumnsRight[1], ColumnsRight[2], ColumnsRight[3]};
    FLanes Bottom[8] = {ColumnsLeft[4],  ColumnsLeft[5],  ColumnsLeft[6],  ColumnsLeft[7],
                        ColumnsRight[4], ColumnsRight[5], ColumnsRight[6], ColumnsRight[7]};
    Transpose4(Top[0].V, Top[1].V, Top[2].V, Top[3].V);
    Transpose4(Top[4].V, Top[5].V, Top[6].V, Top[7].V);
    Transpose4(Bottom[0].V, Bottom[1].V, Bottom[2].V, Bottom[3].V);
    Transpose4(Bottom[4].V, Bottom[5].V, Bottom[6].V, Bottom[7].V);
    FLanes OutTop[8];
    FLanes OutBottom[8];
    Slant8<FLanes>(Top, 1, OutTop, 1);
    Slant8<FLanes>(Bottom, 1, OutBottom, 1);
    // Samples[c] holds column c of rows 0-7; transposed back into rows.
    __m128i Samples[8];
    for (size_t Column = 0; Column < 8; ++Column)
    {
        Samples[Column] = RoundedSamples(OutTop[Column], OutBottom[Column]);
    }
    const __m128i A0 = _mm_unpacklo_epi16(Samples[0], Samples[1]);
    const __m128i A1 = _mm_unpacklo_epi16(Samples[2], Samples[3]);
    const __m128i A2 = _mm_unpacklo_epi16(Samples[4], Samples[5]);
    const __m128i A3 = _mm_unpacklo_epi16(Samples[6], Samples[7]);
    const __m128i A4 = _mm_unpackhi_epi16(Samples[0], Samples[1]);
    const __m128i A5 = _mm_unpackhi_epi16(Samples[2], Samples[3]);
    const __m128i A6 = _mm_unpackhi_epi16(Samples[4], Samples[5]);
    const __m128i A7 = _mm_unpackhi_epi16(Samples[6], Samples[7]);
    const __m128i B0 = _mm_unpacklo_epi32(A0, A1);
    const __m128i B1 = _mm_unpacklo_epi32(A2, A3);
    const __m128i B2 = _mm_unpackhi_epi32(A0, A1);
    const __m128i B3 = _mm_unpackhi_epi32(A2, A3);
    const __m128i B4 = _mm_unpacklo_epi32(A4, A5);
    const __m128i B5 = _mm_unpacklo_epi32(A6, A7);
    const __m128i B6 = _mm_unpackhi_epi32(A4, A5);
    const __m128i B7 = _mm_unpackhi_epi32(A6, A7);
    const __m128i Rows[8] = {_mm_unpacklo_epi64(B0, B1), _mm_unpackhi_epi64(B0, B1), _mm_unpacklo_epi64(B2, B3),
                             _mm_unpackhi_epi64(B2, B3), _mm_unpacklo_epi64(B4, B5), _mm_unpackhi_epi64(B4, B5),
                             _mm_unpacklo_epi64(B6, B7), _mm_unpackhi_epi64(B6, B7)};
    for (size_t Row = 0; Row < 8; ++Row)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Destination + Row * Pitch), Rows[Row]);
    }
}

// The 4x4 transform with the four rows as vectors.
inline void InverseTransform4Lanes(const int32_t* Coefficients, int16_t* Destination, size_t Pitch)
{
    FLanes Rows[4];
    for (size_t Row = 0; Row < 4; ++Row)
    {
        Rows[Row].V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Coefficients + Row * 4));
    }
    FLanes Columns[4];
    Slant4<FLanes>(Rows, 1, Columns, 1);
    Transpose4(Columns[0].V, Columns[1].V, Columns[2].V, Columns[3].V);
    FLanes Out[4];
    Slant4<FLanes>(Columns, 1, Out, 1);
    // Out[c] holds column c of the four rows.
    const __m128i Low = RoundedSamples(Out[0], Out[1]);  // columns 0 and 1
    const __m128i High = RoundedSamples(Out[2], Out[3]); // columns 2 and 3
    const __m128i Pairs01 = _mm_unpacklo_epi16(Low, _mm_unpackhi_epi64(Low, Low));
    const __m128i Pairs23 = _mm_unpacklo_epi16(High, _mm_unpackhi_epi64(High, High));
    const __m128i Rows01 = _mm_unpacklo_epi32(Pairs01, Pairs23);
    const __m128i Rows23 = _mm_unpackhi_epi32(Pairs01, Pairs23);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Destination), Rows01);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Destination + Pitch), _mm_unpackhi_epi64(Rows01, Rows01));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Destination + 2 * Pitch), Rows23);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Destination + 3 * Pitch), _mm_unpackhi_epi64(Rows23, Rows23));
}
#endif

template <size_t N>
inline void InverseTransform(const int32_t* Coefficients, int16_t* Destination, size_t Pitch)
{
    constexpr int32_t Limit = 1 << 20;
#if defined(__SSE2__)
    if (AllWithin(Coefficients, N * N, Limit)) [[likely]]
    {
        if constexpr (N == 8)
        {
            InverseTransform8Lanes(Coefficients, Destination, Pitch);
        }
        else
        {
            InverseTransform4Lanes(Coefficients, Destination, Pitch);
        }
        return;
    }
#else
    bool bSmall = true;
    for (size_t Index = 0; Index < N * N; ++Index)
    {
        bSmall &= Coefficients[Index] > -Limit && Coefficients[Index] < Limit;
    }
    if (bSmall) [[likely]]
    {
        InverseTransformIn<N, int32_t>(Coefficients, Destination, Pitch);
        return;
    }
#endif
    InverseTransformIn<N, int64_t>(Coefficients, Destination, Pitch);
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
