// Any bytes as an intro picture: no crash, no read outside the chunk or the
// planes, and no plane larger than the decoder's bound.
#include "Video/IntroColour.h"
#include "Video/IntroDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::span<const uint8_t> Chunk(Data, Size);
    FIntroDecoder Decoder(640, 480);
    // Twice: the second pass decodes into planes that already exist.
    for (int Pass = 0; Pass < 2; ++Pass)
    {
        if (!Decoder.DecodePicture(Chunk))
        {
            continue;
        }
        const FIntroPlane& Luma = Decoder.GetPlane(0);
        if (Luma.Width > 640 || Luma.Height > 480)
        {
            std::abort();
        }
        std::vector<uint32_t> Pixels(static_cast<size_t>(Luma.Width) * Luma.Height);
        if (!ConvertIntroPicture(Decoder, Luma.Width, Luma.Height, Pixels))
        {
            std::abort();
        }
        if (!Decoder.DecodePicture({}))
        {
            std::abort();
        }
    }
    return 0;
}
