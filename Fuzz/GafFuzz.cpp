// Every GAF reader over arbitrary bytes: the container, its entries, the
// bitmap, sprite, animation and sound decoders. A file that parses must also
// survive being written and parsed again unchanged.
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafSounds.h"
#include "Resources/Gaf/GafSprites.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::span<const uint8_t> Bytes(Data, Size);
    if (const auto Items = ParseGaf(Bytes))
    {
        const auto Again = ParseGaf(WriteGaf(*Items));
        if (!Again || Again->size() != Items->size())
        {
            std::abort();
        }
        for (size_t Index = 0; Index < Items->size(); ++Index)
        {
            if ((*Again)[Index].Tag != (*Items)[Index].Tag || (*Again)[Index].Streams != (*Items)[Index].Streams)
            {
                std::abort();
            }
        }
    }
    for (const uint32_t Tag : {GafTagGob, GafTagAnm, GafTagNam, GafTagSmp, GafTagFnt, 0u})
    {
        FindGafEntry(Bytes, Tag);
    }
    DecodeGafEntry(Bytes);
    DecodeGafBitmaps(Bytes);
    const auto Bitmaps = DecodeGafSprites(Bytes);
    DecodeGafAnimations(Bytes, Bitmaps ? Bitmaps->size() : UINT32_MAX);
    DecodeGafSounds(Bytes);
    return 0;
}
