// LZSS decoding of arbitrary bytes with a size taken from the input, and the
// property that decoding what the packer wrote gives the input back.
#include "Resources/Gaf/Lzss.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::span<const uint8_t> Bytes(Data, Size);
    if (Size >= 3)
    {
        const uint64_t Claimed = Data[0] | (Data[1] << 8) | (uint64_t{Data[2]} << 16);
        const auto Decoded = LzssDecode(Bytes.subspan(3), Claimed);
        if (Decoded && Decoded->size() != Claimed)
        {
            std::abort();
        }
    }
    const auto Packed = LzssEncode(Bytes);
    const auto Restored = LzssDecode(Packed, Size);
    if (!Restored || !std::equal(Restored->begin(), Restored->end(), Bytes.begin(), Bytes.end()))
    {
        std::abort();
    }
    return 0;
}
