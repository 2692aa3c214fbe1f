/*
 * Finds the slide archive in the folder regardless of letter case, opens it, and tries every slide
 * number up to the limit. Slides that decode as TGA are kept in number order.
 */
#include "FrontEnd/Screens/Slides.h"
#include "Platform/FileLookup.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Images/Tga.h"

#include <fmt/format.h>

std::vector<FBitmap> LoadSlides(const std::filesystem::path& Folder, size_t* Failed)
{
    std::vector<FBitmap> Slides;
    const std::optional<std::filesystem::path> Path = FindFileIgnoringCase(Folder, SlideArchiveName);
    FResourceArchive Archive;
    if (!Path || !Archive.Open(*Path))
    {
        return Slides;
    }
    for (uint32_t Number = 1; Number <= SlideCountLimit; ++Number)
    {
        // The number is padded to three digits; for example, 7 reads "slides\slide-007.tga".
        const std::optional<std::vector<uint8_t>> File = Archive.Read(fmt::format("slides\\slide-{:03}.tga", Number));
        if (!File)
        {
            // An absent entry is just a gap and is not counted as a failure.
            continue;
        }
        if (std::optional<FBitmap> Slide = LoadTgaBitmap(*File))
        {
            Slides.push_back(std::move(*Slide));
        }
        else if (Failed)
        {
            ++*Failed;
        }
    }
    return Slides;
}
