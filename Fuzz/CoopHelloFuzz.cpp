// Reads arbitrary bytes as a co-op Hello message.
#include "CoopFuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzCoopReader(
        Data, Size, [](FNetReader& Reader) { return ReadHello(Reader); },
        [](const auto& Value) { return WriteHello(Value.PlayerName, Value.Version); });
}
