// Any bytes as the intro film in the game folder: opening it never crashes,
// and a film it accepts is an "IV50" film of a size the picture decoder
// takes, with every picture inside the bytes it read.

#include "FuzzFolder.h"
#include "Video/AviFile.h"
#include "Video/IntroDecoder.h"
#include "Video/IntroFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static FFuzzFolder Folder;
    // Found without regard to case.
    Folder.WriteOrAbort("Intro.AVI", Data, Size);
    const std::unique_ptr<FIntroFile> Intro = OpenIntro(Folder.Path());
    if (!Intro)
    {
        return 0;
    }
    if (Intro->Compression != FourCc("IV50") || Intro->Pictures.empty() || Intro->Width == 0 || Intro->Height == 0 ||
        Intro->Width > FIntroDecoder::MaxPictureSide || Intro->Height > FIntroDecoder::MaxPictureSide ||
        Intro->Bytes.size() != Size || Intro->Audio.size() > Size)
    {
        std::abort();
    }
    const uint8_t* Begin = Intro->Bytes.data();
    for (const auto& Picture : Intro->Pictures)
    {
        if (!Picture.empty() && (Picture.data() < Begin || Picture.data() + Picture.size() > Begin + Size))
        {
            std::abort();
        }
    }
    return 0;
}
