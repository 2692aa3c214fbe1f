#pragma once

// A small unsigned big integer, just enough for exact decimal-to-binary
// conversion of short decimal texts.

#include <cstddef>
#include <cstdint>
#include <vector>

class FBigUnsigned
{
public:
    explicit FBigUnsigned(uint32_t Value = 0);

    void MultiplyAdd(uint32_t Factor, uint32_t Addend);
    void MultiplyByPowerOfTen(uint32_t Exponent);
    void ShiftLeft(uint32_t Bits);
    void ShiftRightOne();
    // Requires *this >= Other.
    void Subtract(const FBigUnsigned& Other);

    uint32_t BitLength() const;
    bool IsZero() const { return Limbs.empty(); }

    // -1, 0 or 1 as *this is below, equal to or above Other.
    int Compare(const FBigUnsigned& Other) const;

private:
    void DropLeadingZeros();

    // Least significant first, no zero limb at the top.
    std::vector<uint32_t> Limbs;
};
