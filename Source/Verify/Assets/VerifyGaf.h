#pragma once

// --verify-gaf: every sprite file, picture and sound of the game archive,
// and the slides of the slide archive, decoded once and counted.

#include <cstddef>
#include <filesystem>

class FResourceArchive;

// Walks the archive's entries, prints "FAIL name" per entry that does not
// decode and one summary line; 0 when nothing failed, else 1.
int VerifyGafCommand(const FResourceArchive& Archive);

// The whole mode: the slides of the game folder's "qz-slide.rsc" (a missing
// slide is skipped, one that does not decode fails), then the archive; 1
// when a slide failed.
int VerifyGafMode(const FResourceArchive& Archive, const std::filesystem::path& GameFolder);
