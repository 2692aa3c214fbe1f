// Reads arbitrary bytes as a co-op LevelStart message.
#include "CoopFuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzCoopReader(
        Data, Size, [](FNetReader& Reader) { return ReadLevelStart(Reader); },
        [](const auto& Value) { return WriteLevelStart(Value.Serial, Value.LevelName, Value.Data); });
}
