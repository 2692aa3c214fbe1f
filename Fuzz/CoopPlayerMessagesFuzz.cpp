// Reads arbitrary bytes as a co-op PlayerMessages message.
#include "CoopFuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzCoopReader(
        Data, Size, [](FNetReader& Reader) { return ReadPlayerMessages(Reader); },
        [](const auto& Value) { return WritePlayerMessages(Value); });
}
