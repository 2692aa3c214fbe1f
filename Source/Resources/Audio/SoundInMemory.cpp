#include "Resources/Audio/SoundSamples.h"

#include <miniaudio.h>

namespace
{
constexpr ma_uint64 FramesPerRead = 4096;

// Owns an initialised decoder for the length of one decode.
struct FDecoder
{
    ma_decoder Decoder{};
    bool bOpen = false;

    explicit FDecoder(std::span<const uint8_t> Encoded)
    {
        // Channel count and rate 0 keep the source's own. Only MP3 is tried:
        // it is the one compressed format the game holds, and miniaudio's
        // other decoders (a WAV of 255 channels, for one) can fail after
        // their set-up in a way that frees memory miniaudio never allocated.
        ma_decoder_config Config = ma_decoder_config_init(ma_format_f32, 0, 0);
        Config.encodingFormat = ma_encoding_format_mp3;
        bOpen = ma_decoder_init_memory(Encoded.data(), Encoded.size(), &Config, &Decoder) == MA_SUCCESS;
    }
    ~FDecoder()
    {
        if (bOpen)
        {
            ma_decoder_uninit(&Decoder);
        }
    }
    FDecoder(const FDecoder&) = delete;
    FDecoder& operator=(const FDecoder&) = delete;
};

// Reads up to one step of frames into new room at the end of Samples and
// returns how many frames came.
ma_uint64 ReadStep(ma_decoder& Decoder, std::vector<float>& Samples, uint32_t Channels)
{
    const size_t Before = Samples.size();
    Samples.resize(Before + Channels * FramesPerRead);
    ma_uint64 FramesRead = 0;
    if (ma_decoder_read_pcm_frames(&Decoder, Samples.data() + Before, FramesPerRead, &FramesRead) != MA_SUCCESS)
    {
        FramesRead = 0;
    }
    Samples.resize(Before + static_cast<size_t>(FramesRead) * Channels);
    return FramesRead;
}
} // namespace

std::optional<Sound::FSample> DecodeSoundInMemory(std::span<const uint8_t> Encoded)
{
    FDecoder Decoder(Encoded);
    if (!Decoder.bOpen)
    {
        return std::nullopt;
    }
    Sound::FSample Sample;
    Sample.SampleRate = Decoder.Decoder.outputSampleRate;
    Sample.Channels = Decoder.Decoder.outputChannels;
    while (Sample.Channels != 0 && ReadStep(Decoder.Decoder, Sample.Samples, Sample.Channels) == FramesPerRead)
    {
    }
    if (Sample.Samples.empty())
    {
        return std::nullopt;
    }
    return Sample;
}
