#pragma once

// A complete synthetic game folder, written with the project's own writers:
// "qz-data.rsc" with everything start-up and play read (settings, class
// libraries, the 24 campaign levels, menu and panel art, fonts, sounds,
// music, pictures, texts, the demo recording), "qz-slide.rsc" with a few
// slides and "intro.avi". The same bytes on every run.
//
//     const std::filesystem::path& Folder = DemoGameFolder();
//     FResourceArchive Archive;
//     Archive.Open(Folder / "qz-data.rsc");

#include "Resources/Archive/ResourceArchive.h"

#include <filesystem>
#include <vector>

// Writes the three files into Folder (created when missing); each file goes
// through a temporary name and a rename. Throws std::runtime_error when a
// file cannot be written.
void WriteDemoGameFolder(const std::filesystem::path& Folder);

// The folder the build wrote once for the whole test run. Tests that change
// it work on a copy.
const std::filesystem::path& DemoGameFolder();

namespace DemoGame
{
// The entries of the two archives, sorted by name.
std::vector<FArchiveFile> DataEntries();
std::vector<FArchiveFile> SlideEntries();
} // namespace DemoGame
