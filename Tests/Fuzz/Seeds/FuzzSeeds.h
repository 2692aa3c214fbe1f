#pragma once

// The seed files of the fuzz targets, made with the fixture kit's builders
// and the project's own writers: file name to bytes, per target.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace FuzzSeeds
{
using FSeedFiles = std::map<std::string, std::vector<uint8_t>>;

struct FCorpus
{
    // The fuzz target, which is also its folder under Fuzz/Corpus.
    std::string_view Target;
    FSeedFiles (*Make)();
};

// Every corpus the tool writes, in a fixed order.
std::span<const FCorpus> AllCorpora();

FSeedFiles ArchiveSeeds();
FSeedFiles BlockTextSeeds();
FSeedFiles GafWriterSeeds();
FSeedFiles GafFontSeeds();
FSeedFiles TgaSeeds();
FSeedFiles GafSeeds();
FSeedFiles LzssSeeds();
FSeedFiles WavSeeds();
FSeedFiles LevelFilesSeeds();
FSeedFiles SoundPlaybackSeeds();
FSeedFiles IntroPictureSeeds();
FSeedFiles AviSeeds();
FSeedFiles CoopMessageSeeds();
FSeedFiles CoopLinkSeeds();
FSeedFiles SlidesSeeds();
FSeedFiles SessionListingSeeds();
FSeedFiles ScreenTextSeeds();
FSeedFiles GafJsonSeeds();

// The level fuzz target splits its input into the seven level files at this
// line: object list, placement, objects, paths, graphics, common and zone
// library.
inline constexpr std::string_view LevelPartMarker = "\n--talox-level-part--\n";

// The session listing target splits its input at this line: the header
// texts of slots s001 and s000, then the thumbnail file.
inline constexpr std::string_view SessionPartMarker = "\n--talox-session-part--\n";
} // namespace FuzzSeeds
