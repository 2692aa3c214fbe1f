#pragma once

// --dump-gaf: the animations and fonts of one sprite file of the archive.

#include <string_view>

class FResourceArchive;

// One line per animation and per font on the standard output; 1 with a line
// on the error stream when the entry does not decode.
int DumpGafCommand(const FResourceArchive& Archive, std::string_view EntryName);
