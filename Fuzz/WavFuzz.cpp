// The sound decoders over arbitrary bytes: WAV files, raw PCM with a layout
// taken from the input, the SND_ record writer and miniaudio's decoder.
#include "Resources/Audio/Sample.h"
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafSounds.h"

#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::span<const uint8_t> Bytes(Data, Size);
    ReadWav(Bytes);
    if (Size >= 4)
    {
        const uint32_t Bits = Data[0] & 0x1F;
        const uint32_t Channels = Data[1] & 3;
        const uint64_t Frames = Data[2] | (Data[3] << 8);
        PcmToSample(Bytes.subspan(4), 8000, Bits, Channels, Frames);

        std::vector<uint8_t> Stream(Bytes.begin() + 4, Bytes.end());
        const Sound::FSample Sample{8000, Channels, std::vector<float>(Data[2] % 16, 0.25f)};
        EncodeGafSound(Stream, Data[3] % 4, Sample);
    }
    DecodeSoundInMemory(Bytes);
    return 0;
}
