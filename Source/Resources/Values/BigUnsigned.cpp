/*
 * Stores unsigned integers as 32-bit limbs, least significant first, with zero as an empty vector.
 * Every operation that can leave a zero top limb trims it with DropLeadingZeros, and Compare and
 * BitLength rely on that.
 */
#include "Resources/Values/BigUnsigned.h"

#include <bit>

FBigUnsigned::FBigUnsigned(uint32_t Value)
{
    if (Value != 0)
    {
        Limbs.push_back(Value);
    }
}

void FBigUnsigned::MultiplyAdd(uint32_t Factor, uint32_t Addend)
{
    // Starting the carry at Addend lets a zero value grow digit by digit: with no limbs, the
    // addend alone becomes the first limb.
    uint64_t Carry = Addend;
    for (uint32_t& Limb : Limbs)
    {
        const uint64_t Product = static_cast<uint64_t>(Limb) * Factor + Carry;
        Limb = static_cast<uint32_t>(Product);
        Carry = Product >> 32;
    }
    if (Carry != 0)
    {
        Limbs.push_back(static_cast<uint32_t>(Carry));
    }
    DropLeadingZeros();
}

void FBigUnsigned::MultiplyByPowerOfTen(uint32_t Exponent)
{
    // 10^9 is the largest power of ten that fits in a limb factor, so 10^20 is applied as 10^9,
    // then 10^9, then 100.
    for (; Exponent >= 9; Exponent -= 9)
    {
        MultiplyAdd(1000000000u, 0);
    }
    uint32_t Rest = 1;
    for (; Exponent > 0; --Exponent)
    {
        Rest *= 10;
    }
    MultiplyAdd(Rest, 0);
}

void FBigUnsigned::ShiftLeft(uint32_t Bits)
{
    if (Limbs.empty())
    {
        return;
    }
    const uint32_t Whole = Bits / 32;
    const uint32_t Part = Bits % 32;
    // A whole-limb shift is left to the insert, because Limb >> (32 - Part) would shift a 32-bit
    // value by 32, which is undefined.
    if (Part != 0)
    {
        uint32_t Carry = 0;
        for (uint32_t& Limb : Limbs)
        {
            const uint32_t Next = Limb >> (32 - Part);
            Limb = (Limb << Part) | Carry;
            Carry = Next;
        }
        if (Carry != 0)
        {
            Limbs.push_back(Carry);
        }
    }
    Limbs.insert(Limbs.begin(), Whole, 0u);
}

void FBigUnsigned::ShiftRightOne()
{
    for (size_t Index = 0; Index < Limbs.size(); ++Index)
    {
        // Each limb takes the low bit of the limb above it as its new top bit.
        const uint32_t High = (Index + 1 < Limbs.size()) ? (Limbs[Index + 1] << 31) : 0;
        Limbs[Index] = (Limbs[Index] >> 1) | High;
    }
    DropLeadingZeros();
}

void FBigUnsigned::Subtract(const FBigUnsigned& Other)
{
    int64_t Borrow = 0;
    for (size_t Index = 0; Index < Limbs.size(); ++Index)
    {
        const int64_t Right = (Index < Other.Limbs.size()) ? Other.Limbs[Index] : 0;
        int64_t Difference = static_cast<int64_t>(Limbs[Index]) - Right - Borrow;
        // The borrow carries into the next limb; with *this >= Other it is zero after the top
        // limb.
        Borrow = Difference < 0 ? 1 : 0;
        if (Difference < 0)
        {
            Difference += int64_t{1} << 32;
        }
        Limbs[Index] = static_cast<uint32_t>(Difference);
    }
    DropLeadingZeros();
}

uint32_t FBigUnsigned::BitLength() const
{
    if (Limbs.empty())
    {
        return 0;
    }
    // Limbs {5, 1} give 32 + 1 = 33.
    return static_cast<uint32_t>((Limbs.size() - 1) * 32 + std::bit_width(Limbs.back()));
}

int FBigUnsigned::Compare(const FBigUnsigned& Other) const
{
    // With no zero top limbs, the longer vector always holds the larger value.
    if (Limbs.size() != Other.Limbs.size())
    {
        return Limbs.size() < Other.Limbs.size() ? -1 : 1;
    }
    for (size_t Index = Limbs.size(); Index-- > 0;)
    {
        if (Limbs[Index] != Other.Limbs[Index])
        {
            return Limbs[Index] < Other.Limbs[Index] ? -1 : 1;
        }
    }
    return 0;
}

void FBigUnsigned::DropLeadingZeros()
{
    while (!Limbs.empty() && Limbs.back() == 0)
    {
        Limbs.pop_back();
    }
}
