/*
 * Decodes every archive entry once by suffix and counts the results in an FGafTally. CheckEntry
 * picks the decoder from the name's last four bytes. VerifyGafMode first decodes the slides
 * through LoadSlides, then runs the archive pass whatever the slide result.
 */
#include "Verify/Assets/VerifyGaf.h"

#include "FrontEnd/Screens/Slides.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Images/Tga.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace
{
struct FGafTally
{
    int Gaf = 0;
    int Tga = 0;
    int Wav = 0;
    int Failed = 0;
    size_t Frames = 0;
    size_t SoundEvents = 0;
    size_t Silent = 0;
};

// Frames that ask to play a sound: counted as events when the index names a
// sound of the file's list, as silent otherwise.
void CountSoundEvents(const FGafSprites& Sprites, FGafTally& Tally)
{
    for (const FGafAnimation& Animation : Sprites.Animations)
    {
        // An animation without a sound list has zero sounds, so each of its sound frames counts as
        // silent.
        const size_t Sounds = Animation.Sounds ? Animation.Sounds->size() : 0;
        for (const FGafFrame& Frame : Animation.Frames)
        {
            if ((Frame.EventFlags & 1) == 0)
            {
                continue;
            }
            // EventValue is a 1-based index: with three sounds, values 1 to 3 count as events, and
            // 0 or 4 and above as silent.
            if (Frame.EventValue >= 1 && Frame.EventValue <= Sounds)
            {
                ++Tally.SoundEvents;
            }
            else
            {
                ++Tally.Silent;
            }
        }
    }
}

// False when the entry fails; names of other kinds pass untouched.
bool CheckEntry(const FResourceArchive& Archive, const std::string& Name, FGafTally& Tally)
{
    // The comparison is case-sensitive, so ".GAF" names and names shorter than four bytes pass
    // uncounted.
    const std::string_view Suffix = Name.size() >= 4 ? std::string_view(Name).substr(Name.size() - 4) : "";
    if (Suffix == ".gaf")
    {
        const std::optional<FGafSprites> Sprites = LoadGafSprites(Archive, Name);
        if (!Sprites)
        {
            return false;
        }
        ++Tally.Gaf;
        // Frames counts decoded bitmaps, not animation frames.
        Tally.Frames += Sprites->Bitmaps.size();
        CountSoundEvents(*Sprites, Tally);
        return true;
    }
    if (Suffix != ".wav" && Suffix != ".tga")
    {
        return true;
    }
    // A missing entry fails just as one that does not decode.
    const std::optional<std::vector<uint8_t>> Bytes = Archive.Read(Name);
    if (Suffix == ".wav")
    {
        const bool bDecoded = Bytes && ReadWav(*Bytes).has_value();
        Tally.Wav += bDecoded ? 1 : 0;
        return bDecoded;
    }
    const bool bDecoded = Bytes && LoadTgaBitmap(*Bytes).has_value();
    Tally.Tga += bDecoded ? 1 : 0;
    return bDecoded;
}
} // namespace

int VerifyGafCommand(const FResourceArchive& Archive)
{
    FGafTally Tally;
    for (const std::string& Name : Archive.ListNames())
    {
        if (!CheckEntry(Archive, Name, Tally))
        {
            std::printf("FAIL %s\n", Name.c_str());
            ++Tally.Failed;
        }
    }
    std::printf("GAF: %d decoded (%zu frames, %zu sound events, %zu silent), %d TGA images and %d WAV sounds, %d "
                "failed\n",
                Tally.Gaf, Tally.Frames, Tally.SoundEvents, Tally.Silent, Tally.Tga, Tally.Wav, Tally.Failed);
    std::fflush(stdout);
    return Tally.Failed != 0 ? 1 : 0;
}

int VerifyGafMode(const FResourceArchive& Archive, const std::filesystem::path& GameFolder)
{
    size_t Failed = 0;
    const size_t Decoded = LoadSlides(GameFolder, &Failed).size();
    std::printf("Slides: %zu decoded, %zu failed\n", Decoded, Failed);
    const int Status = VerifyGafCommand(Archive);
    // A slide failure makes the mode fail even when every archive entry decoded.
    return Failed != 0 ? 1 : Status;
}
