// Reads arbitrary bytes as a co-op VoiceEvents message.
#include "CoopFuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzCoopReader(
        Data, Size, [](FNetReader& Reader) { return ReadVoiceEvents(Reader); },
        [](const auto& Value) { return WriteVoiceEvents(Value); });
}
