// Reads arbitrary bytes as a co-op PlayerList message.
#include "CoopFuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzCoopReader(
        Data, Size, [](FNetReader& Reader) { return ReadPlayerList(Reader); },
        [](const auto& Value) { return WritePlayerList(Value); });
}
