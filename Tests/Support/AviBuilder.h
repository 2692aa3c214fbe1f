#pragma once

// Hand-built RIFF/AVI files for the reader's tests and a small synthetic
// intro film for flow tests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Fixture
{
using FBytes = std::vector<uint8_t>;

// A chunk: identifier, size, data and the pad byte of an odd size (left out
// when bPad is false, as a truncated file would have it).
FBytes AviChunk(std::string_view Identifier, std::span<const uint8_t> Data, bool bPad = true);
// A "LIST" of the given type around its children, which are joined as they are.
FBytes AviList(std::string_view Type, const std::vector<FBytes>& Children);
// "RIFF", size, "AVI " and the body; RiffSize replaces the true size when given.
FBytes AviRiff(const std::vector<FBytes>& Body, std::optional<uint32_t> RiffSize = std::nullopt);

FBytes AviMainHeader(uint32_t MicrosecondsPerFrame, uint32_t Width, uint32_t Height, size_t Size = 56);
// A "strl" list: "strh" of the type and "strf" with the compression code of
// a video stream or the format tag of an audio stream.
FBytes AviVideoStream(std::string_view Compression, uint32_t Width, uint32_t Height);
FBytes AviAudioStream(uint16_t FormatTag);

struct FAviContent
{
    uint32_t MicrosecondsPerFrame = 66667;
    uint32_t Width = 64;
    uint32_t Height = 48;
    std::string Compression = "IV50";
    std::vector<FBytes> Pictures; // "00dc" chunks
    std::optional<FBytes> Audio;  // "01wb" chunks of an audio stream when set
    uint16_t AudioFormatTag = 0x55;
    size_t AudioChunkSize = 4096;
};

FBytes BuildAvi(const FAviContent& Content);

// Silent mono MP3 made with the `lame` tool; nothing when lame is missing
// or fails.
std::optional<FBytes> MakeSilentMp3(double Seconds);

struct FSyntheticIntro
{
    std::filesystem::path Path;
    uint32_t PictureCount = 0; // picture chunks, the last one empty
    uint32_t Width = 0;
    uint32_t Height = 0;
    bool bHasSound = false;
    std::string Note; // why the film is silent, when it is
};

// Writes "intro.avi" into Folder: a few 64 x 48 "IV50" pictures at 15 a
// second, then an empty chunk that repeats the last one, and a silent MP3
// track when lame is available.
FSyntheticIntro WriteSyntheticIntroAvi(const std::filesystem::path& Folder);
} // namespace Fixture
