#pragma once

// --verify-gaf: every sprite file, picture and sound of the game archive,
// and the slides of the slide archive, decoded once and counted.

#include <cstddef>
#include <filesystem>

class FResourceArchive;

struct FSlideCount
{
    size_t Decoded = 0;
    size_t Failed = 0;
};

// The slides "slides\slide-001.tga" to "slide-031.tga" of the game folder's
// "qz-slide.rsc": a missing slide is skipped, one that does not decode fails.
// A folder without the slide archive gives nothing decoded and nothing failed.
FSlideCount CountSlides(const std::filesystem::path& GameFolder);

// Walks the archive's entries, prints "FAIL name" per entry that does not
// decode and one summary line; 0 when nothing failed, else 1.
int VerifyGafCommand(const FResourceArchive& Archive);

// The whole mode: the slide line, then the archive; 1 when a slide failed.
int VerifyGafMode(const FResourceArchive& Archive, const std::filesystem::path& GameFolder);
