/*
 * Checks the intro film. OpenIntro reads it, one FIntroDecoder decodes every picture in order, and
 * the sound must carry the MP3 format tag and decode in memory. Each failure prints one line and
 * returns 1.
 */
#include "Verify/Assets/VerifyIntro.h"

#include "Resources/Audio/SoundSamples.h"
#include "Video/IntroDecoder.h"
#include "Video/IntroFile.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace
{
constexpr uint16_t Mp3FormatTag = 0x55;

int Fail(const char* Line)
{
    std::fputs(Line, stdout);
    std::fflush(stdout);
    return 1;
}
} // namespace

int VerifyIntroCommand(const std::filesystem::path& GameFolder)
{
    const std::unique_ptr<FIntroFile> Film = OpenIntro(GameFolder);
    if (!Film)
    {
        return Fail("Intro: cannot read Intro.avi\n");
    }
    FIntroDecoder Decoder(Film->Width, Film->Height);
    size_t Pictures = 0;
    for (size_t Index = 0; Index < Film->Pictures.size(); ++Index)
    {
        // Stops at the first picture that fails and names its zero-based index.
        if (const auto Decoded = Decoder.DecodePicture(Film->Pictures[Index]); !Decoded)
        {
            std::printf("Intro: frame %zu: %s\n", Index, Decoded.error().c_str());
            std::fflush(stdout);
            return 1;
        }
        // Empty pictures still go to the decoder but are not counted as pictures.
        Pictures += Film->Pictures[Index].empty() ? 0 : 1;
    }
    if (Film->AudioFormat != Mp3FormatTag)
    {
        return Fail("Intro: cannot decode the sound\n");
    }
    const std::optional<Sound::FSample> Sound = DecodeSoundInMemory(Film->Audio);
    if (!Sound || Sound->SampleRate == 0)
    {
        return Fail("Intro: cannot decode the sound\n");
    }
    // Samples are interleaved, so dividing by Channels gives frames per channel; zero channels
    // give 0 seconds. Example: 88200 stereo samples at 44100 Hz make 1.0 s.
    const double Frames = Sound->Channels == 0 ? 0.0 : static_cast<double>(Sound->Samples.size() / Sound->Channels);
    const double SoundSeconds = Frames / Sound->SampleRate;
    const double PictureSeconds = static_cast<double>(Film->Pictures.size()) * Film->MicrosecondsPerPicture / 1000000.0;
    const FIntroPlane& Luma = Decoder.GetPlane(0);
    std::printf("Intro: %zu frames, %zu pictures, %ux%u, %.1f s of picture and %.1f s of sound\n",
                Film->Pictures.size(), Pictures, Luma.Width, Luma.Height, PictureSeconds, SoundSeconds);
    std::fflush(stdout);
    return 0;
}
