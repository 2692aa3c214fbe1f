// Any bytes as the slide archive in the game folder: loading the slides never
// crashes, every slide it gives is a picture whose pixels match its size, and
// no more slides come back than there are slide names.

#include "FrontEnd/Screens/Slides.h"
#include "FuzzFolder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static FFuzzFolder Folder;
    // Found without regard to case.
    Folder.WriteOrAbort("QZ-Slide.RSC", Data, Size);
    size_t Failed = 0;
    const std::vector<FBitmap> Slides = LoadSlides(Folder.Path(), &Failed);
    if (Slides.size() + Failed > SlideCountLimit)
    {
        std::abort();
    }
    for (const FBitmap& Slide : Slides)
    {
        if (Slide.Pixels.size() != size_t{Slide.Width} * Slide.Height)
        {
            std::abort();
        }
    }
    return 0;
}
