#pragma once

// A GAF entry rebuilt from its edited folder: the source GAF's items with
// the edited bitmaps, animations, font metrics and sounds put in their
// place, everything else kept as it was.

#include "Tools/CodePage.h"
#include "Tools/TreeFile.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

// The new GAF's bytes, or a message that says what to restore. Animation
// names are texts of the archive's code page, as the export wrote them.
std::expected<std::vector<uint8_t>, std::string> RebuildGaf(std::span<const uint8_t> SourceGaf,
                                                            std::span<const FTreeFile> Files,
                                                            const FCodePageTable& Table);
