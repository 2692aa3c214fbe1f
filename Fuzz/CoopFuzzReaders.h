#pragma once

// One co-op message reader under fuzzing: any bytes read without a crash or
// a cursor past the end, and whatever reads as a message writes back to
// bytes that read as the same message again.

#include "Coop/Messages/CoopMessages.h"

#include <cstddef>
#include <cstdint>

template <typename TRead, typename TWrite>
int FuzzCoopReader(const uint8_t* Data, size_t Size, TRead&& Read, TWrite&& Write)
{
    if (Size == 0)
    {
        return 0;
    }
    FNetReader Reader(Data + 1, Size - 1);
    const auto Value = Read(Reader);
    if (Reader.Position > Reader.Size)
    {
        __builtin_trap();
    }
    if (!Value)
    {
        return 0;
    }
    const FCoopBytes Written = Write(*Value);
    FNetReader Again(Written.data() + 1, Written.size() - 1);
    const auto Reread = Read(Again);
    if (!Reread || Write(*Reread) != Written)
    {
        __builtin_trap();
    }
    return 0;
}
