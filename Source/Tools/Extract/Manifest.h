#pragma once

// Manifest.json: where every archive entry went in the tree, with the hash of
// every file written for it.

#include "Tools/Extract/ExtractTypes.h"

#include <string>

// Every text of the manifest is UTF-8: entry names and messages that quote
// archive bytes are converted from the archive's code page.
std::string BuildManifestText(const FExtractManifest& Manifest);

// An entry name as UTF-8, from the archive's code page.
std::string EntryNameAsUtf8(const FExtractedArchive& Archive, const FExtractedEntry& Entry);
// A message as UTF-8: kept when it is, else read in the archive's code page.
std::string MessageAsUtf8(const FExtractedArchive& Archive, const std::string& Message);
