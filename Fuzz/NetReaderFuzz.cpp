// Reads arbitrary bytes as a co-op message with every reader call and splits
// them as a typed host-and-port text.
#include "Coop/Transport/HostPort.h"
#include "Coop/Transport/NetWire.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FNetReader Reader(Data, Size);
    // The loop stops at the first failed read or once no bytes remain, so a read that fails
    // partway still ends the pass.
    while (!Reader.bError && Reader.Remaining() > 0)
    {
        // The selector byte modulo 5 picks the reader call; for example, selector bytes 4, 9 and
        // 254 all reach the bool read.
        switch (Reader.ReadU8() % 5)
        {
        case 0:
            Reader.ReadU32();
            break;
        case 1:
            Reader.ReadI32();
            break;
        case 2:
            Reader.ReadF32();
            break;
        case 3:
            // The length is the next byte times four, 0 to 1020, so short inputs ask for strings
            // longer than what remains.
            Reader.ReadString(Reader.ReadU8() * 4u);
            break;
        default:
            Reader.ReadBool();
            break;
        }
        // A position past the size means some read advanced beyond the buffer, whether or not it
        // set the error flag.
        if (Reader.Position > Reader.Size)
        {
            __builtin_trap();
        }
    }
    const auto Parsed = ParseHostPort(std::string_view(reinterpret_cast<const char*>(Data), Size));
    // The same bytes also go to ParseHostPort, and any successful parse must have a nonzero port
    // and a nonempty host.
    if (Parsed && (Parsed->Port == 0 || Parsed->Host.empty()))
    {
        __builtin_trap();
    }
    return 0;
}
