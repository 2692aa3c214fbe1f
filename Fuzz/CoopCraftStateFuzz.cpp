// Reads arbitrary bytes as a co-op CraftState message.
#include "CoopFuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzCoopReader(
        Data, Size, [](FNetReader& Reader) { return ReadCraftStateMessage(Reader); },
        [](const auto& Value) { return WriteCraftStateMessage(Value.Serial, Value.State); });
}
