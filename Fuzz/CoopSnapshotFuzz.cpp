// Reads arbitrary bytes as a co-op Snapshot message.
#include "CoopFuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzCoopReader(
        Data, Size, [](FNetReader& Reader) { return ReadSnapshot(Reader); },
        [](const auto& Value) { return WriteSnapshot(Value); });
}
