#pragma once

// One archive of the game as files of the extracted tree.

#include "Tools/CodePage.h"
#include "Tools/Extract/ExtractTypes.h"

#include <filesystem>
#include <string_view>

class FResourceArchive;

// Writes the archive's files below Root / RelativeRoot. Entries are named in
// archive order first and then converted in parallel, so the tree and the
// result are the same on any number of threads.
FExtractedArchive ExportArchive(FExtractContext& Context, const std::filesystem::path& ArchivePath,
                                std::string_view RelativeRoot);

// windows-1251 when the first font of the menu GAF has a glyph for the byte
// 0xC0, else windows-1252.
std::string_view ChooseTextEncoding(const FResourceArchive& Archive);
