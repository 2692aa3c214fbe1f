// Any bytes through the AVI reader: no crash, no read outside the input, and
// every picture view it hands out lies inside the input.
#include "Video/AviFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::span<const uint8_t> Bytes(Data, Size);
    const auto Avi = ReadAviChecked(Bytes);
    if (!Avi)
    {
        return 0;
    }
    if (Avi->MicrosecondsPerFrame == 0 || Avi->AudioBytes.size() > Size)
    {
        std::abort();
    }
    uint32_t Sum = 0;
    for (const auto& Picture : Avi->Pictures)
    {
        if (!Picture.empty() && (Picture.data() < Data || Picture.data() + Picture.size() > Data + Size))
        {
            std::abort();
        }
        for (uint8_t Byte : Picture)
        {
            Sum += Byte;
        }
    }
    volatile uint32_t Sink = Sum;
    (void)Sink;
    return 0;
}
